#pragma once
// The order pane's button bar: edit a copy, remove, item details, price, send
// and My Orders. A button's tool tip is its command string's text after the
// line break, its status tip the text before.
#include <QWidget>

#include <array>
#include <functional>

class GQTransBitmapButton;

class QuelvarOrderToolBar : public QWidget {
public:
    static constexpr unsigned kResourceId = 1279;
    struct ButtonResource {
        unsigned command;
        unsigned up;
        unsigned disabled; // 0: none
        unsigned extra;    // 0: none
    };
    static constexpr std::array<ButtonResource, 6> kButtons{{
        {33762, 1271, 1288, 0},
        {33758, 1278, 1289, 0},
        {33747, 1279, 0, 0},
        {33749, 1280, 0, 0},
        {33755, 1281, 0, 0},
        {33770, 1282, 1286, 1283},
    }};

    explicit QuelvarOrderToolBar(QWidget* parent = nullptr);

    // Called with a button's command when it is clicked.
    void SetCommandHandler(std::function<void(unsigned)> handler) { handler_ = std::move(handler); }
    GQTransBitmapButton* Button(unsigned command) const;

private:
    std::array<GQTransBitmapButton*, 6> buttons_{};
    std::function<void(unsigned)> handler_;
};
