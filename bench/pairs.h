#pragma once
// The one way the C++ benchmarks compare with a peer: ours and the peer run
// alternately, one warm-up each, then kPairs pairs. A shared machine's load
// moves single figures by tens of percent, but it moves the two runs of one
// pair alike, so the median of the pair ratios stays steady where best-of
// figures do not. Each side's figure is the median of its runs; the spread is
// the lowest and highest pair ratio. The load average is shown before and
// after, since a figure means little without it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

constexpr int kPairs = 10;

inline double Ms(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Milliseconds of one run of f, which answers whether it worked; -1 when not.
template <typename F>
double TimeMs(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    return f() ? Ms(start) : -1;
}

// Ours and the peer's figures (medians, in the unit the sides gave) and the
// pair ratios ours / peer: their median and their lowest and highest.
struct Paired {
    bool ok = false;
    int pairs = 0;
    double ours = 0, peer = 0, ratio = 0, low = 0, high = 0;
};

// Collects pairs one by one, for benchmarks whose runs are not two simple
// calls (a peer that reports several figures at once, say).
class PairSeries {
public:
    // False (and the series spoilt) when a figure is a failure (negative, or
    // a peer figure of 0).
    bool Add(double ours, double peer)
    {
        if (ours < 0 || peer <= 0)
            failed_ = true;
        else
            ours_.push_back(ours), peer_.push_back(peer), ratios_.push_back(ours / peer);
        return !failed_;
    }
    Paired Result() const
    {
        Paired result;
        if (failed_ || ratios_.empty())
            return result;
        result.ok = true;
        result.pairs = int(ratios_.size());
        result.ours = Median(ours_), result.peer = Median(peer_), result.ratio = Median(ratios_);
        result.low = *std::min_element(ratios_.begin(), ratios_.end());
        result.high = *std::max_element(ratios_.begin(), ratios_.end());
        return result;
    }

private:
    std::vector<double> ours_, peer_, ratios_;
    bool failed_ = false;
};

// Pairs of figures that the sides measure themselves (a negative figure is a
// failure): for work whose time is taken inside it, or when a side's figure
// is not simply its wall time.
template <typename Ours, typename Peer>
Paired PairFigures(Ours&& ours, Peer&& peer, int pairs = kPairs)
{
    if (ours() < 0 || peer() < 0) // the warm-ups
        return {};
    PairSeries series;
    for (int i = 0; i < pairs; ++i) {
        const double x = ours();
        if (!series.Add(x, peer()))
            break;
    }
    return series.Result();
}

// Pairs of wall times in ms of two runs that answer whether they worked.
template <typename Ours, typename Peer>
Paired Pair(Ours&& ours, Peer&& peer, int pairs = kPairs)
{
    return PairFigures([&] { return TimeMs(ours); }, [&] { return TimeMs(peer); }, pairs);
}

// One line: both medians, the median ratio with its spread, and, with a goal
// above 0, whether it is met (and with a limit above 0, ours must also stay
// under that many ms).
inline void Report(const char* what, const char* peer, const Paired& p, double goal = 0, double limitMs = 0)
{
    if (!p.ok) {
        std::printf("%-26s failed\n", what);
        return;
    }
    std::printf("%-26s ours %9.2f ms   %-24s %9.2f ms   ratio %.2f (%.2f-%.2f)", what, p.ours, peer, p.peer, p.ratio,
                p.low, p.high);
    if (goal > 0) {
        const bool met = p.ratio <= goal && (limitMs <= 0 || p.ours < limitMs);
        std::printf("  goal <= %.2f%s: %s", goal, limitMs > 0 ? (" and < " + std::to_string(int(limitMs)) + " ms").c_str() : "",
                    met ? "met" : "NOT met");
    }
    std::printf("\n");
}

inline std::string LoadAverage()
{
    double one = 0, five = 0, fifteen = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf %lf %lf", &one, &five, &fifteen) != 3)
            one = five = fifteen = 0;
        std::fclose(f);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
    return text;
}

// Prints the load average now and again when the benchmark ends, with the
// pairing method, so that every output says under what load it was taken.
struct LoadReport {
    LoadReport()
    {
        std::printf("load average before: %s; figures are medians of %d pairs run alternately after one warm-up "
                    "each; ratio ours / peer, its spread the lowest-highest pair ratio\n",
                    LoadAverage().c_str(), kPairs);
        std::fflush(stdout);
    }
    ~LoadReport() { std::printf("load average after: %s\n", LoadAverage().c_str()); }
};

} // namespace bench
