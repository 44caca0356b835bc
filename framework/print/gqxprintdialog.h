#pragma once
// One print command's dialog: runs the system print dialog (with a "Layout"
// page for the print options), and on OK keeps the chosen printer as a
// GQXPrintDC for the whole job. It also carries the size in inches of the
// picture to be printed. Made by the application for one command, run once,
// deleted at the job's end (with its printer context).
#include "printoptions.h"

#include <cstdint>
#include <memory>

class GQXImage;
class GQXPrintDC;
class QPrinter;
class QWidget;

class GQXPrintDialog {
public:
    GQXPrintDialog();
    virtual ~GQXPrintDialog();
    GQXPrintDialog(const GQXPrintDialog&) = delete;
    GQXPrintDialog& operator=(const GQXPrintDialog&) = delete;

    // One copy, the page range kept; true when the user confirmed and the
    // printer context was made (the options are then the user's and stored).
    virtual bool Run(int firstPage, int lastPage);
    // The context of the confirmed printer; null before.
    GQXPrintDC* GetPrintDC() const { return dc_.get(); }
    QPrinter* Printer() const { return printer_.get(); }

    // Inches = pixels / resolution, 72 dots per inch when the resolution is 0 or less.
    void SetImageSize(int16_t width, int16_t height, int16_t resolution);
    void SetImageSizeFromImage(const GQXImage& picture);
    // False while no printer context exists.
    bool GetImageSizeInches(double& width, double& height) const;
    double ImageRatio() const { return ratio_; }

    PrintOptions& Options() { return options_; }
    int FirstPage() const { return firstPage_; }
    int LastPage() const { return lastPage_; }
    void SetParent(QWidget* parent) { parent_ = parent; }

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<GQXPrintDC> dc_;
    double width_ = 0;
    double height_ = 0;
    double ratio_ = 0;
    PrintOptions options_;
    int firstPage_ = 1;
    int lastPage_ = 0;
    QWidget* parent_ = nullptr;
};
