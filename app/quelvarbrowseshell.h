#pragma once
// What the contact sheets ask of Quelvar, answered by its application object.
#include "browse/model/browseshell.h"

class QuelvarApplication;

class QuelvarBrowseShell final : public BrowseShell {
public:
    explicit QuelvarBrowseShell(QuelvarApplication& app) : app_(app) {}

    void SetStatusText(int pane, const std::string& text) override;
    bool OpenForEditing(std::unique_ptr<GQXDocumentFile> file, uint32_t family) override;
    void RefreshVisibleBrowser() override;
    BrowseOrderSheet* GetOrderSheet() override;
    bool IsPromotionActive() const override;
    std::vector<int32_t> DiskDetailsColumns() const override;
    GQXBasicConfig* Settings() override;
    ContactSheetModel* GetDiskDocument() override;
    void BackupCameraDownload(const std::string& path) override;
    GQXPrintDialog* CreatePrintDialog() override;
    void ShowProperties(GQXDocumentFile& item) override;
    GQXCameraCtrl* GetCameraProxy() override;
    // Qt's print dialog can always print to a PDF file, so a sheet can always be printed.
    bool IsPrinterConfigured() const override { return true; }

private:
    QuelvarApplication& app_;
};
