#pragma once
// The upload control: a hosting page or program creates it by ProgID
// ("SENDWELL.SendwellCtrl.1") or class id and scripts it by dispatch id:
//   1  LastError     text property, read only: the last UploadFile failure
//   2  TimeOut       long property: FTP waits in seconds, -1 (the defaults) at first
//   3  UploadFile    BOOL (file, host, e-mail): authorise, then send the file enciphered
//   4  CalculateCRC  long (text, count): CRC-32 of the text's first count bytes
//                    (also found as "CaclulateCRC", the name its type library used)
//   -552 AboutBox    the About box, modal
#include "platform/control/control.h"

#include <cstdint>
#include <string>

class CSendwellCtrl : public platform::control::Control {
public:
    enum : platform::control::DispId { kLastError = 1, kTimeOut = 2, kUploadFile = 3, kCalculateCRC = 4 };

    platform::control::HResult IdOfName(std::string_view name, platform::control::DispId& id) const override;
    platform::control::HResult Invoke(platform::control::DispId id, platform::control::InvokeKind kind,
                                      std::span<platform::control::Value> args,
                                      platform::control::Value* result) override;
    // White, with an ellipse touching its four sides.
    QWidget* CreateWindow(QWidget* parent) override;

    bool UploadFile(const std::string& path, const std::string& host, const std::string& email);
    // The count is cut to the text's length; below 0 it gives 0.
    static int32_t CalculateCRC(const std::string& text, int32_t count);
    void AboutBox();

    bool IsModified() const { return modified_; }

private:
    std::string lastError_;
    int32_t timeOut_ = -1;
    bool modified_ = false;
};
