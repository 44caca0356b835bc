#pragma once
// The program's save-as dialog: Qt's file dialog (never the desktop's own)
// with the registry's types. While the user browses it keeps a document file
// of the selected type and the name's extension in step with the type; on
// OK that document file is bound to the chosen path and handed to the
// caller, who writes the picture through it.
#include "framework/files/documentfileservices.h"
#include "imagefiles/filetyperegistry.h"
#include "imagefiles/gqxdocumentfile.h"

#include <QFileDialog>
#include <QPointer>

#include <memory>
#include <string>

class QWidget;

class GQXSaveAsDialog : public FrameworkSaveAsDialog {
public:
    // Never offered for saving.
    static constexpr FileTypeCode kNeverSaved = 0x1000E;

    explicit GQXSaveAsDialog(uint32_t mask = FileTypePictureMask) : mask_(mask) {}
    ~GQXSaveAsDialog() override = default;

    // Starts from the document's file and type, or, for a document that has
    // none, from its path string and the first type.
    std::unique_ptr<FrameworkDocumentFile> Run(GQXDocument& document) override;
    // A new document file of the chosen type bound to the chosen path, or null
    // on Cancel. name is a file name or a full path; folder may be empty.
    std::unique_ptr<GQXDocumentFile> RunWithType(uint32_t typeCode, const std::string& name,
                                                 const std::string& folder, QWidget* owner = nullptr);

    void SetTypeMask(uint32_t mask) { mask_ = mask; }
    // While the dialog is shown: the dialog and the document file of the selected type.
    QFileDialog* Dialog() const { return dialog_; }
    GQXDocumentFile* CurrentDocumentFile() const { return file_.get(); }

private:
    void SelectType(int index);
    // The name as the user left it: Qt's dialog replaces the extension itself
    // when the type changes, just before it tells us.
    QString NameBeforeTypeChange(const QString& shown, int index) const;
    // name with its extension replaced by that of type index.
    std::string WithExtension(const std::string& name, int index) const;

    uint32_t mask_;
    FileTypeList types_;
    int selected_ = 0;
    std::unique_ptr<GQXDocumentFile> file_;
    QPointer<QFileDialog> dialog_;
    // The name box's text and the one before it.
    QString name_, previousName_;
};
