#pragma once
// A print-dialog presenter for tests: each run takes the next answer of the
// script (Cancel when it runs out). A confirmed run points the printer at a
// PDF file on a full page of the chosen size and resolution, as a user
// choosing "print to file" would; the presenter keeps what each run was given.
#include "platform/ui/printdialog.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zvtest {

class ScriptedPrintDialog final : public platform::PrintDialogPresenter {
public:
    struct Answer {
        bool ok = true;
        std::string pdf;
        int dpi = 300;
        QPageSize::PageSizeId page = QPageSize::Letter;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        // Runs on the option pages before the answer (a user changing options).
        std::function<void(const QList<QWidget*>&)> options;
    };

    ScriptedPrintDialog() { before_ = platform::SetPrintDialogPresenter(this); }
    ~ScriptedPrintDialog() override { platform::SetPrintDialogPresenter(before_); }
    ScriptedPrintDialog(const ScriptedPrintDialog&) = delete;
    ScriptedPrintDialog& operator=(const ScriptedPrintDialog&) = delete;

    void PrintTo(const std::string& pdf, int dpi = 300, QPageSize::PageSizeId page = QPageSize::Letter,
                 QPageLayout::Orientation orientation = QPageLayout::Portrait)
    {
        script_.push_back({true, pdf, dpi, page, orientation, {}});
    }
    void Push(Answer answer) { script_.push_back(std::move(answer)); }
    void Cancel()
    {
        Answer answer;
        answer.ok = false;
        script_.push_back(answer);
    }

    bool Run(QPrinter& printer, const platform::PrintDialogRequest& request, QWidget*) override
    {
        copies.push_back(request.copies);
        pages.push_back(int(request.optionPages.size()));
        if (script_.empty())
            return false;
        Answer answer = script_.front();
        script_.pop_front();
        if (answer.options)
            answer.options(request.optionPages);
        if (!answer.ok)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(answer.pdf));
        printer.setResolution(answer.dpi);
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(QPageSize(answer.page), answer.orientation, QMarginsF(0, 0, 0, 0)));
        return true;
    }

    std::vector<int> copies;
    std::vector<int> pages;

private:
    platform::PrintDialogPresenter* before_ = nullptr;
    std::deque<Answer> script_;
};

} // namespace zvtest
