// The results picture's cost on the window's thread for a million located rows: adding them in the reader's
// slices of 20,000 (the longest single stop of the window while rows come in), and the one drawing at the
// end, beside a baseline that fills the same image with one colour. Runs on the offscreen platform.
//
//   results_picture_bench [POINTS]

#include "wizard/PointCloudView.h"

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const std::size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    constexpr std::size_t slice = 20000;

    // Five clusters of points over the city's X/Y, as the sample's boroughs lie.
    std::mt19937 random(7);
    std::normal_distribution<double> spread(0, 4000);
    const double centres[5][2] = {
        {982000, 196000}, {1007000, 246000}, {992000, 176000}, {1027000, 206000}, {952000, 151000}};
    std::vector<qeltraq::gis::ResultPoint> points(count);
    for (std::size_t i = 0; i < count; ++i) {
        const int b = static_cast<int>(i % 5);
        points[i] = {centres[b][0] + spread(random), centres[b][1] + spread(random), b + 1};
    }

    qeltraq::wizard::PointCloudView view;
    view.resize(640, 400);
    double longestSlice = 0;
    const auto adding = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < count; i += slice) {
        const auto start = std::chrono::steady_clock::now();
        view.Add({points.begin() + static_cast<std::ptrdiff_t>(i),
                  points.begin() + static_cast<std::ptrdiff_t>(std::min(count, i + slice))});
        longestSlice = std::max(longestSlice, Seconds(start));
    }
    const double added = Seconds(adding);

    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        view.Redraw();
        best = std::min(best, Seconds(start));
    }
    double baseline = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        baseline = std::min(baseline, Seconds(start));
    }
    std::printf("%zu points: added in %.3f s (longest slice of %zu: %.1f ms); drawn in %.1f ms "
                "(best of 5; an empty image of the same size: %.2f ms)\n",
                count, added, slice, longestSlice * 1000, best * 1000, baseline * 1000);
    return 0;
}
