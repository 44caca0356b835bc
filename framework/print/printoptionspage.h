#pragma once
// The print dialog's "Layout" page: how the pictures go onto the pages and
// which lines go with them. Shows PrintOptions and reads them back.
#include "printoptions.h"

#include <QWidget>

class QCheckBox;
class QComboBox;

class PrintOptionsPage : public QWidget {
public:
    explicit PrintOptionsPage(const PrintOptions& options);

    // The options as the page shows them now.
    PrintOptions Options() const;

    QComboBox* LayoutBox() const { return layout_; }
    QComboBox* DensityBox() const { return density_; }
    QComboBox* PerPageBox() const { return perPage_; }
    QCheckBox* HeaderBox() const { return header_; }
    QCheckBox* FooterBox() const { return footer_; }
    QCheckBox* FileNameBox() const { return fileName_; }
    QCheckBox* DateBox() const { return date_; }
    QCheckBox* CommentBox() const { return comment_; }

private:
    void UpdateEnabled();

    PrintOptions kept_;
    QComboBox* layout_;
    QComboBox* density_;
    QComboBox* perPage_;
    QCheckBox* header_;
    QCheckBox* footer_;
    QCheckBox* fileName_;
    QCheckBox* date_;
    QCheckBox* comment_;
};
