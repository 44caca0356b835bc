#pragma once
// Reading printed PDF files back with poppler's tools: pages, the pictures
// placed on them (`pdfimages -list`) and pages rendered to images.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QString>

#include <sstream>
#include <string>
#include <vector>

namespace pdftest {

inline std::string RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// The lines of `pdfimages -list` after its two header lines, split in words:
// page num type width height color comp bpc enc interp object ID x-ppi y-ppi ...
inline std::vector<std::vector<std::string>> ImagesOf(const std::string& pdf)
{
    std::istringstream lines(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(pdf)}));
    std::vector<std::vector<std::string>> images;
    std::string line;
    for (int n = 0; std::getline(lines, line); ++n) {
        if (n < 2)
            continue;
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string w; words >> w;)
            fields.push_back(w);
        images.push_back(fields);
    }
    return images;
}

// The "Pages:" line of `pdfinfo`; -1 without one.
inline int PageCount(const std::string& pdf)
{
    std::istringstream lines(RunTool(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf)}));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Pages:", 0) == 0)
            return std::stoi(line.substr(6));
    return -1;
}

// Page page (from 1) rendered at dpi, in colour or gray.
inline QImage RenderPage(const std::string& pdf, int page, int dpi, const std::string& base, bool gray = false)
{
    QStringList args{QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page),
                     QStringLiteral("-l"), QString::number(page), QStringLiteral("-png"), QStringLiteral("-singlefile")};
    if (gray)
        args << QStringLiteral("-gray");
    args << QString::fromStdString(pdf) << QString::fromStdString(base);
    RunTool(QStringLiteral("pdftoppm"), args);
    return QImage(QString::fromStdString(base + ".png"));
}

} // namespace pdftest
