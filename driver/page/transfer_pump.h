/*
 * The transfer pump: the image-transfer exchange with the scanner, written
 * once for a page's rows, its raw colour lines and a preview's raw slots.
 * It starts the scan, reads each unit's header (a block, or on the earlier
 * generation a single line), asks the sink where the unit's lines go, reads
 * them there and hands them over, then answers the scanner: nothing after
 * a unit that ends the page or a colour plane, else ACK, or CAN once the
 * user asked to stop.  What differs between the receivers is the sink's:
 * where lines go, which units it can hold, when it shows progress, and what
 * it writes at the end of a plane and at the end of the transfer.
 */
#ifndef DRIVER_PAGE_TRANSFER_PUMP_H
#define DRIVER_PAGE_TRANSFER_PUMP_H

#include "link/device_channel.h"
#include "progress_panel.h"

enum class TransferForm {
    Blocks,   // option-unit generation: blocks of lines behind a 6-byte header, block size asked for
    Lines     // earlier generation: single lines behind a 4-byte header
};

struct TransferPlan {
    TransferForm form;
    BYTE linesPerBlock;   // the block size sent after ESC d (blocks)
    BYTE lineEndMask;     // status bits that together end the page or a plane (lines)
};

// The status bits that end the page or a plane on the earlier generation:
// line-sequential colour needs 0x20, 0x08 and 0x04 together.
BYTE lineEndMaskFor(bool lineSequentialColour);

// One unit as its header announced it.
struct TransferUnit {
    WORD lineBytes;
    WORD lineCount;   // 1 for a line
    bool endsPlane;   // the end flag (blocks) or the end mask (lines)
};

// What a receiver does with the units.  context is the receiver's own state.
struct TransferSink {
    void* context;
    // Lines taken so far; the transfer runs while this is below the total.
    DWORD (*linesTaken)(const void* context);
    // Where the unit's lines are to be read, or null when the receiver cannot
    // hold them (longer lines, more lines than asked for or than the page has
    // left): the pump refuses such a unit as a link fault, 17.
    BYTE* (*placeFor)(void* context, const TransferUnit& unit);
    // The unit's lines are in place.
    ResultCode (*take)(void* context, const TransferUnit& unit);
    // After a unit that ends the page or a plane; the scanner goes on by itself.
    ResultCode (*planeEnded)(void* context);
    // After the ACK of a unit that did not end one.
    ResultCode (*answered)(void* context);
};

// Runs the exchange over an open channel until the sink has taken
// totalLines lines or a step fails; 0, or the first failure's code (17 and 2
// for the link, 129 for a cancel the scanner acknowledged, or the sink's).
// A cancel is asked of the panel at the end of each unit that is answered.
ResultCode pumpTransfer(DeviceChannel channel, const TransferPlan& plan, DWORD totalLines, TransferSink& sink,
                        const ProgressPanel& panel);

#endif
