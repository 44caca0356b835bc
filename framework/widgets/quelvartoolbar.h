#pragma once
// The main frame's button bar: six picture buttons for the browsers, editing,
// the order and the two browse looks. A button's tool tip is its command
// string's text after the line break, its status tip the text before.
#include <QWidget>

#include <array>
#include <functional>

class GQTransBitmapButton;

class QuelvarToolBar : public QWidget {
public:
    struct ButtonResource {
        unsigned command;
        unsigned up;
        unsigned disabled; // 0: none
    };
    static constexpr std::array<ButtonResource, 6> kButtons{{
        {33746, 1272, 0},
        {33745, 1274, 0},
        {57601, 1271, 1288},
        {33748, 1275, 1287},
        {601, 1276, 0},
        {603, 1273, 0},
    }};

    explicit QuelvarToolBar(QWidget* parent = nullptr);
    ~QuelvarToolBar() override;

    // Loads the buttons' pictures and tips.
    void SubclassButtons();
    // Called with a button's command when it is clicked.
    void SetCommandHandler(std::function<void(unsigned)> handler) { handler_ = std::move(handler); }

    GQTransBitmapButton* Button(unsigned command) const;

private:
    std::array<GQTransBitmapButton*, 6> buttons_{};
    std::function<void(unsigned)> handler_;
};
