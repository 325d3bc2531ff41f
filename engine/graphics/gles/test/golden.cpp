/*
 * Compares images pixel by pixel and turns the outcome into gtest results that say where the first
 * difference lies. MatchesGolden and ImagesMatch both go through Report, which checks the sizes,
 * lets Compare count differences and build the diff image, and writes that image only on failure.
 * File names derive from the caller's name, so two comparisons under one name overwrite each
 * other's output.
 */
#include "engine/graphics/gles/test/golden.h"

#include <cstdlib>
#include <sstream>

namespace engine::gles::testing {

namespace fs = std::filesystem;

namespace {

// Counts the pixels of a and b that differ by more than tolerance in a channel; fills diff.
size_t Compare(const RgbaImage& a, const RgbaImage& b, int tolerance, RgbaImage& diff, std::string& first) {
    // Copying a gives diff its size; every pixel is then overwritten below. The sizes of a and b
    // must already agree, since b is read at a's coordinates.
    diff = a;
    size_t bad = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const auto* p = a.at(x, y);
            const auto* q = b.at(x, y);
            auto* d = diff.at(x, y);
            bool differs = false;
            // The bytes are widened to int before subtracting so that the difference can be
            // negative. It must exceed the tolerance: 10 against 14 passes at 4 and differs at 3.
            for (int c = 0; c < 4; ++c) differs |= std::abs(int(p[c]) - int(q[c])) > tolerance;
            if (differs) {
                // Only the first differing pixel, in row order from the top, is described; the
                // others are just counted.
                if (bad++ == 0) {
                    std::ostringstream s;
                    s << "first at (" << x << ", " << y << "): (" << int(p[0]) << ", " << int(p[1]) << ", "
                      << int(p[2]) << ", " << int(p[3]) << ") against (" << int(q[0]) << ", " << int(q[1])
                      << ", " << int(q[2]) << ", " << int(q[3]) << ")";
                    first = s.str();
                }
                d[0] = 255, d[1] = 0, d[2] = 0, d[3] = 255;
            } else {
                d[0] /= 4, d[1] /= 4, d[2] /= 4, d[3] = 255;
            }
        }
    }
    return bad;
}

::testing::AssertionResult Report(const RgbaImage& a, const RgbaImage& b, const std::string& name,
                                  int tolerance, const char* other) {
    // Has to come before Compare, which relies on equal sizes. No diff image is written in this
    // case.
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << name << ": " << a.width << "x" << a.height << " against "
                                             << other << " " << b.width << "x" << b.height;
    RgbaImage diff;
    std::string first;
    size_t bad = Compare(a, b, tolerance, diff, first);
    if (bad == 0) return ::testing::AssertionSuccess();
    fs::path out = OutputFolder() / (name + ".diff.png");
    WritePng(out.string(), diff);
    return ::testing::AssertionFailure()
           << name << ": " << bad << " pixels differ from " << other << " by more than " << tolerance << ", "
           << first << "; diff in " << out;
}

}  // namespace

fs::path OutputFolder() {
    fs::path folder = fs::current_path() / "test-output" / "gles";
    // Does nothing when the folder exists, so every caller can write into it right away.
    fs::create_directories(folder);
    return folder;
}

fs::path GoldenPath(const std::string& name) {
    // Without the variable the path is relative to the working folder.
    const char* source = std::getenv("VANDREL_SOURCE_DIR");
    return fs::path(source ? source : ".") / "engine/graphics/gles/test/golden" / (name + ".png");
}

::testing::AssertionResult MatchesGolden(const RgbaImage& image, const std::string& name, int tolerance) {
    // Written before any check, so the rendered image is there to look at even when the golden is
    // missing or differs.
    WritePng((OutputFolder() / (name + ".png")).string(), image);
    fs::path golden = GoldenPath(name);
    if (!fs::exists(golden)) {
        const char* update = std::getenv("VANDREL_UPDATE_GOLDEN");
        // Applies only to a missing golden; an existing one is never overwritten here and has to
        // be deleted first to be renewed.
        if (update && std::string(update) == "1") {
            fs::create_directories(golden.parent_path());
            WritePng(golden.string(), image);
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "no golden image " << golden << " (VANDREL_UPDATE_GOLDEN=1 writes it from this run)";
    }
    return Report(image, ReadPng(golden.string()), name, tolerance, "the golden image");
}

::testing::AssertionResult ImagesMatch(const RgbaImage& a, const RgbaImage& b, const std::string& name,
                                       int tolerance) {
    auto result = Report(a, b, name, tolerance, "the second image");
    if (!result) {
        // The inputs are kept only on failure, beside the diff image that Report wrote if the
        // sizes agreed.
        WritePng((OutputFolder() / (name + ".a.png")).string(), a);
        WritePng((OutputFolder() / (name + ".b.png")).string(), b);
    }
    return result;
}

}  // namespace engine::gles::testing
