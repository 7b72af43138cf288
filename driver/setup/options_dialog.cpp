/*
 * Lets the user choose hand feed or feeder and a normal or transparent document in a modal dialog.
 * The choices are read from workingParams when the dialog opens, follow the radio buttons in two
 * file-level variables, and return to workingParams on OK, so Cancel leaves the block as it was.
 * Those variables are shared by the whole file, so the code relies on one such dialog being open
 * at a time.
 */
#include "options_dialog.h"

#include "core/library_state.h"
#include "core/working_params.h"

namespace {

// The two ids of each radio pair must stay consecutive: CheckRadioButton takes a range, and the
// procedure subtracts the first id to get the stored value.
enum OptionsControl {
    FeedLabel = 100,
    DocumentLabel = 101,
    FeedByHand = 110,
    FeedFromFeeder = 111,
    DocumentNormal = 112,
    DocumentTransparent = 113
};

/* The choices while the dialog is open; written back only on OK. */
WORD pendingFeeder;
WORD pendingTransparency;

void initOptions(HWND dialog) {
    pendingTransparency = workingParams[UseTransparencyUnitOffset];
    pendingFeeder = workingParams[UseFeederOffset];
    // A block never validated for these bytes may hold any value: the
    // buttons only know 0 and 1.
    CheckRadioButton(dialog, FeedByHand, FeedFromFeeder, pendingFeeder != 0 ? FeedFromFeeder : FeedByHand);
    BYTE installed = library.infoImage[OptionUnitsInstalledOffset];
    // A missing feeder leaves its controls visible but greyed, while the controls for a missing
    // transparency unit are destroyed.
    if (!(installed & OptionUnitFeeder)) {
        EnableWindow(GetDlgItem(dialog, FeedLabel), FALSE);
        EnableWindow(GetDlgItem(dialog, FeedByHand), FALSE);
        EnableWindow(GetDlgItem(dialog, FeedFromFeeder), FALSE);
    }
    if (installed & OptionUnitTransparency) {
        CheckRadioButton(dialog, DocumentNormal, DocumentTransparent,
                         pendingTransparency != 0 ? DocumentTransparent : DocumentNormal);
    } else {
        DestroyWindow(GetDlgItem(dialog, DocumentLabel));
        DestroyWindow(GetDlgItem(dialog, DocumentNormal));
        DestroyWindow(GetDlgItem(dialog, DocumentTransparent));
    }
}

}   // namespace

extern "C" BOOL OPTIONDIALOG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    if (message == WM_INITDIALOG) {
        initOptions(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (wParam) {
    case FeedByHand:
    case FeedFromFeeder:
        // FeedFromFeeder gives 111 - 110 = 1 and FeedByHand gives 0, the values the parameter byte
        // holds.
        pendingFeeder = (WORD)(wParam - FeedByHand);
        CheckRadioButton(dialog, FeedByHand, FeedFromFeeder, (int16_t)wParam);
        break;
    case DocumentNormal:
    case DocumentTransparent:
        pendingTransparency = (WORD)(wParam - DocumentNormal);
        CheckRadioButton(dialog, DocumentNormal, DocumentTransparent, (int16_t)wParam);
        break;
    case IDOK:
        workingParams[UseFeederOffset] = (BYTE)pendingFeeder;
        workingParams[UseTransparencyUnitOffset] = (BYTE)pendingTransparency;
        EndDialog(dialog, IDOK);
        break;
    case IDCANCEL: EndDialog(dialog, IDCANCEL); break;
    default: break;
    }
    return TRUE;
}

ResultCode runOptionsDialog(HWND setupDialog) {
    // Every result other than IDOK counts as cancelled, including the -1 that DialogBox returns
    // when it cannot create the dialog.
    int16_t result = DialogBox(library.instance, "Options", setupDialog, OPTIONDIALOG);
    return result == IDOK ? ResultSuccess : ResultCancelled;
}
