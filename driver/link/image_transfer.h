/*
 * The image-transfer exchange shared by page reception and the prescan:
 * starting the scan, the headers in front of data blocks (option-unit
 * generation) and single lines (earlier generation), and the byte that
 * answers each of them.
 */
#ifndef DRIVER_LINK_IMAGE_TRANSFER_H
#define DRIVER_LINK_IMAGE_TRANSFER_H

#include "device_channel.h"

enum { BlockHeaderSize = 6, LineHeaderSize = 4, BlockEndFlag = 0x20 };

struct BlockHeader {
    BYTE lead;
    BYTE status;
    WORD lineBytes;
    WORD lineCount;
};

struct LineHeader {
    BYTE lead;
    BYTE status;
    WORD byteCount;
};

// Option-unit generation: ESC d, ack, the block size byte, ack, ESC G (no ack).
ResultCode startBlockTransfer(DeviceChannel channel, BYTE linesPerBlock);
// Earlier generation: ESC G only.
ResultCode startLineTransfer(DeviceChannel channel);

// 17 when short or when lineBytes is 0, 2 for a bad lead byte.
ResultCode readBlockHeader(DeviceChannel channel, BlockHeader* header);
// 17 when short or when byteCount is 0, 2 for a bad lead byte.
ResultCode readLineHeader(DeviceChannel channel, LineHeader* header);
// Exactly count bytes, or 17.
ResultCode readPayload(DeviceChannel channel, BYTE* buffer, WORD count);

// The answer after a block or line that does not end the page: ACK to go
// on (0 when sent), or with a cancel request CAN, whose ACK reply gives 129
// and any other reply 2.
ResultCode answerTransfer(DeviceChannel channel, bool cancel);

#endif
