#pragma once
// Progress of one long operation, reported to a UI context. Progress objects
// nest: one created while another lives on the same context fills exactly the
// current step of the outer one, so the overall percentage rises smoothly.
// They live on the stack and must end in reverse order of creation.
//
// The virtual operations keep this order: other deliverables call them
// through the table.
class GQXUIContext;

// The overall scale of one context: 0..10000 units; percent = (units + 50) / 100.
inline constexpr int ProgressScale = 10000;

class GQXProgress {
public:
    // Registers with the context (may be null: then nothing is reported).
    // Callers normally pass GQXUIContext::GetCurrent().
    explicit GQXProgress(GQXUIContext* context);
    virtual ~GQXProgress();
    GQXProgress(const GQXProgress&) = delete;
    GQXProgress& operator=(const GQXProgress&) = delete;

    // Stores the range and moves to low.
    virtual void SetRange(int low, int high);
    // Busy mode: no measurable progress; for good.
    virtual void SetBusy();
    virtual void SetStepSize(int n);
    virtual void Step(int count = 1);
    // Clamped to the range.
    virtual void SetPos(int position);
    virtual void Finish();
    virtual void SetText(const char* text);
    virtual void SetTextById(unsigned id);
    virtual bool IsCancelled();

    GQXUIContext* Context() const { return context_; }
    int Level() const { return level_; }
    int Position() const { return position_; }
    int Units() const { return units_; }
    int ShareStart() const { return shareStart_; }
    int ShareEnd() const { return shareEnd_; }
    bool IsBusy() const { return busy_; }

private:
    int MapToUnits(int position) const;
    // How far units have come through this object's share, in percent.
    int PercentOfShare(int units) const;

    GQXUIContext* context_;
    GQXProgress* parent_ = nullptr;
    int level_ = 1;
    int shareStart_ = 0;
    int shareEnd_ = ProgressScale;
    int units_ = 0;
    int low_ = 0;
    int high_ = 100;
    int position_ = 0;
    int stepSize_ = 1;
    bool busy_ = false;
};
