#pragma once
// CPrintAnnotationDialog: the modal "Print Annotations and Margins" dialog (144), editing the
// print options in place: the two title lines, the four margins in inches, the comment block's
// flag and its ten lines. The comments may be filled from the current wave's metadata text.
// OK keeps at most ten comment lines (later ones are dropped) and cuts each field to its
// record's length. Controls carry their dialog ids. GUI thread only.
#include <QDialog>
#include <string>

#include "app/PrintOptions.h"

class CPrintAnnotationDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 144;
    enum ControlId : int {
        kOkButton = 1,
        kCancelButton = 2,
        kTitle1Edit = 1857,
        kTitle2Edit = 1858,
        kLeftEdit = 1859,
        kRightEdit = 1860,
        kTopEdit = 1861,
        kBottomEdit = 1862,
        kCommentCheck = 1863,
        kCommentEdit = 1864,
        kMetadataButton = 2321,
    };

    // `options` is edited in place on OK; `metadata` is the current wave's metadata text ("" when
    // no wave is open or it has none).
    CPrintAnnotationDialog(QWidget* parent, PrintOptions* options, std::string metadata = {});

    int DoModal();
    void OnInitDialog();
    // "Use  Metadata as comments".
    void OnUseMetadata();
    void OnOK();

private:
    PrintOptions* m_pOptions;
    std::string m_Metadata;
};
