// The settings and configuration readers meet random and damaged files without
// crashing (the edits file has its own such test); the sanitizer build turns any
// overflow into a failure.
#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "settings/Options.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

constexpr int kRounds = 1500;

// Valid content cut, spliced and sprinkled with the characters the readers split at.
class FileMaker {
public:
    // A fixed seed gives the same files on every run with the same standard library, so a failing
    // round can be repeated.
    explicit FileMaker(std::uint32_t seed) : random(seed) {}

    std::string Make(const std::string& seed) {
        std::string bytes = seed;
        // The edits build on one another, so a later one may cut into what an earlier one
        // inserted; with 0 edits the valid content goes through unchanged.
        const int edits = Pick(0, 40);
        for (int i = 0; i < edits; ++i) {
            // The position may equal the size. Inserting there appends, but erasing and
            // overwriting need an existing byte and check for it.
            const std::size_t at = bytes.empty() ? 0 : Pick(0, static_cast<int>(bytes.size()));
            switch (Pick(0, 5)) {
            case 0:
                bytes.insert(at, 1, static_cast<char>(Pick(0, 255)));
                break;
            case 1:
                bytes.insert(at, 1, ":=;\n\r "[Pick(0, 5)]);
                break;
            case 2:
                // A run of up to 6000 equal bytes goes far beyond the 499 characters checked for
                // avi_path.
                bytes.insert(at, static_cast<std::size_t>(Pick(1, 6000)),
                             static_cast<char>(Pick(0, 255)));
                break;
            case 3:
                if (at < bytes.size())
                    bytes.erase(at, static_cast<std::size_t>(Pick(1, 50)));
                break;
            case 4:
                if (at < bytes.size())
                    bytes[at] = static_cast<char>(Pick(0, 255));
                break;
            default:
                // Splices in the start of the valid content, which repeats keys or breaks a line
                // in two.
                bytes.insert(at, seed.substr(0, static_cast<std::size_t>(Pick(0, 80))));
                break;
            }
        }
        return bytes;
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    std::mt19937 random;
};

TEST(RandomFilesTest, SettingsReaderSurvives) {
    MessageRecorder boxes;
    TempFolder folder;
    folder.makeFolder("dib");
    folder.makeFolder("avi");
    const std::string seed =
        "avi_path = /x\r\ndib_path=/y\nkvr_path=" + folder.path() +
        "\ndetspeed = 3\ninterleave=9\ndScroll=v\nshowDetails=1\nrxngrpR=300\n";
    FileMaker maker(1);
    for (int round = 0; round < kRounds; ++round) {
        folder.write("kalvenor.ini", maker.Make(seed));
        Options options(folder.path());
        // Whatever number the file holds, or none, the speed must end up from 1 to 5.
        EXPECT_GE(options.detspeed, 1);
        EXPECT_LE(options.detspeed, 5);
        EXPECT_LE(options.avi_path.size(), 499u);
    }
}

TEST(RandomFilesTest, ConfigurationReadersSurvive) {
    MessageRecorder boxes;
    TestHome home;
    LList ls(*home.options);
    ls.ChooseNode("ah_acbas");
    const std::string seed = ":Week 1\r\nah_acbas;ah_pccox;\r\n:Oxidations\nah_2ndox;\n:\n;;;\n";
    FileMaker maker(3);
    for (int round = 0; round < kRounds; ++round) {
        home.folder.write("USER.CFG", maker.Make(seed));
        // Names are taken from the damaged file itself, so odd names are loaded as well.
        for (const std::string& name : ListConfigNames(*home.options))
            LoadConfig(*home.options, ls, name);
        LoadUpCombo(*home.options, kConfigNameLimit);
        ConfigTable table;
        ReadConfigTable(*home.options, table);
        // Saving and deleting rewrite the damaged file in one round of ten, 150 in all; the next
        // round writes a new one.
        if (round % 10 == 0) {
            SaveConfig(*home.options, ls, "Week 1", nullptr);
            DeleteConfig(*home.options, "Oxidations", nullptr);
        }
    }
}

} // namespace
