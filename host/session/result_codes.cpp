/* The drivers' result codes: one table, read by every front. */
#include "result_codes.h"

#include <cctype>
#include <iterator>

namespace host {

namespace {

// Turns a driver's numeric result into words. resultCode looks a number up in Table and falls back
// on Unknown; describeResult builds the command line's sentence from that entry, and resultMessage
// picks the person's message in one of two languages. Because both go through resultCode, a number
// without an entry still yields text. The constants here hold messages that several entries share,
// so a change to one shows under each code that uses it.
const char* const NotReadyEn = "The scanner is not ready. Check the connection and try again.";
const char* const NotReadyJa = "スキャナの準備ができていません。接続を確認して、再度実行してください。";
const char* const NoDeviceEn = "The scanner driver cannot reach the scanner device.";
const char* const NoDeviceJa = "スキャナドライバが見つかりません。";
const char* const FileEn = "The server could not write the scan file.";
const char* const FileJa = "サーバーでスキャンファイルを書き込めませんでした。";

// Entries are filled by position: code, name, meaning, advice, English, Japanese. The last five
// are all strings, so swapping two still compiles. Keep the codes ascending, as resultCodes
// promises. Advice must be "" and not null when there is none, because describeResult reads its
// first character. Meaning and advice carry no final full stop; describeResult adds it.
const ResultCode Table[] = {
    {DriverResult::Success, "Success", "success", "", "Done.", "完了しました。"},
    {DriverResult::ParamsRejected, "ParamsRejected", "the model rejected the parameter block",
     "change the values listed above", "The scanner cannot scan with these settings.",
     "この設定ではスキャンできません。"},
    {DriverResult::NotAcknowledged, "NotAcknowledged",
     "the scanner answered with something other than an acknowledgement",
     "check that the scanner is switched on and connected, then try again", NotReadyEn, NotReadyJa},
    {DriverResult::LinkBroken, "LinkBroken", "the link to the scanner broke off (a read or write was short)",
     "check the cable or the device, then try again", NotReadyEn, NotReadyJa},
    {DriverResult::DeviceOpen, "DeviceOpen", "the scanner device could not be opened",
     "check that the scanner's interface driver or kdscan-sim is running (see -d and -L)", NoDeviceEn, NoDeviceJa},
    {DriverResult::RawMode, "RawMode", "the scanner device could not be put into raw mode",
     "check the device given with -d; it must be a character device that allows raw mode", NoDeviceEn, NoDeviceJa},
    {DriverResult::FileCreate, "FileCreate", "the scan file could not be created",
     "check that the directory exists and is writable", FileEn, FileJa},
    {DriverResult::FileWrite, "FileWrite", "writing the scan file failed",
     "check the free space and the file system, then try again", FileEn, FileJa},
    {DriverResult::DiskSpace, "DiskSpace", "there is not enough free disk space for the scan file",
     "free some space or scan a smaller area or a lower resolution",
     "The server has not enough free disk space for this scan.", "サーバーのディスクの空き容量が足りません。"},
    {DriverResult::FeederNotReady, "FeederNotReady",
     "the document feeder is needed but is not installed, not ready or reports an error",
     "load the sheets into the feeder and check that it is attached",
     "The document feeder is not ready. Load the sheets correctly and try again.",
     "ADFの準備ができていません。正しくセットして、再度実行してください。"},
    {DriverResult::TransparencyNotReady, "TransparencyNotReady",
     "the transparency unit is needed but is not installed, not ready or reports an error",
     "attach the transparency unit and check it", "The transparency unit is not ready. Set it correctly and try again.",
     "透過原稿ユニットの準備ができていません。正しくセットして、再度実行してください。"},
    {DriverResult::PageBeyondCount, "PageBeyondCount", "a page beyond the run's page count was asked for",
     "start a new run", "The run has scanned all its pages.", "すべてのページをスキャンしました。"},
    {DriverResult::Cancelled, "Cancelled", "the scan was cancelled", "", "The scan was cancelled.",
     "キャンセルしました。"},
    {DriverResult::DialogCreate, "DialogCreate", "the driver could not create one of its dialogs",
     "try again; the window system may be short of resources", "The driver could not open one of its dialogs.",
     "ドライバのダイアログを作成できませんでした。"},
    {DriverResult::OutOfMemory, "OutOfMemory", "the driver ran out of memory",
     "scan a smaller area or a lower resolution, or close other programs",
     "Not enough memory for this scan. Choose a smaller area or a lower resolution.",
     "メモリが足りません。範囲を小さくするか、解像度を下げてください。"},
};

// The 0 only fills the field and equals the code of Success, so resultCode puts the real number in
// before handing the entry out.
const ResultCode Unknown = {0,
                            "Unknown",
                            "an unknown result",
                            "try again; if it persists, report the code",
                            "The scanner driver reported an unknown error.",
                            "スキャナドライバが不明なエラーを報告しました。"};

}   // namespace

// Returns a copy, but its pointers lead to string literals and stay valid for the whole run.
ResultCode resultCode(unsigned code) {
    // The first match wins, so a second entry with the same code would never be found.
    for (const ResultCode& entry : Table)
        if (entry.code == code) return entry;
    // Copied because Unknown is const and shared; only the copy gets the caller's code.
    ResultCode unknown = Unknown;
    unknown.code = code;
    return unknown;
}

// Hands out the static table itself, which the caller must not free. Unknown is not part of it or
// of count.
const ResultCode* resultCodes(size_t& count) {
    count = std::size(Table);
    return Table;
}

// Code 113 gives "result 113: a page beyond the run's page count was asked for. Start a new run."
// Code 129 has no advice and gives "result 129: the scan was cancelled."
std::string describeResult(unsigned code) {
    const ResultCode entry = resultCode(code);
    std::string line = "result " + std::to_string(code) + ": " + entry.meaning;
    if (*entry.advice) {
        std::string advice = entry.advice;
        // Advice is stored in lower case but starts a sentence here. The cast to unsigned char
        // matters because toupper is undefined for negative values other than EOF.
        advice[0] = static_cast<char>(toupper(static_cast<unsigned char>(advice[0])));
        line += ". " + advice;
    }
    return line + ".";
}

std::string resultMessage(unsigned code, const std::string& language) {
    const ResultCode entry = resultCode(code);
    // Only the exact text "ja" selects Japanese; anything else, such as "ja-JP" or "JA", gets
    // English.
    return language == "ja" ? entry.japanese : entry.english;
}

}   // namespace host
