#pragma once

#include "platform/FixedText.h"
#include "platform/MessageBox.h"

#include <string>
#include <string_view>

// Removes every space character (code 32) in place; other characters keep their order.
void RemoveWhiteSpace(std::string& text);

// The ticker's delay in timer ticks a step, 1 the fastest, and its interleave factor.
inline constexpr int kFastestDetSpeed = 1;
inline constexpr int kSlowestDetSpeed = 5;
inline constexpr int kMostInterleave = 5;

// The settings file in the home folder.
inline constexpr std::string_view kIniName = "kalvenor.ini";

// The values kalvenor.ini holds, each member named as its key.
struct Settings {
    FixedText<500> avi_path;
    FixedText<500> dib_path;
    FixedText<500> kvr_path;
    char dScroll = 'H';
    int rxngrpR = 0;
    int rxngrpG = 0;
    int rxngrpB = 0;
    int detR = 0;
    int detG = 0;
    int detB = 0;
    int detspeed = 0;
    int interleave = 0;
    bool showGroupAndName = true;
    bool showReaction = true;
    bool showMechanism = true;
    bool showDetails = true;
    int showRxnInColor = 1;

    // The ticker moves this many pixels a step.
    int PixelStep() const { return interleave + 1; }
};

// The program's settings, read from kalvenor.ini in the start folder and written back
// into the home folder.
class Options : public Settings {
public:
    // The longest folder that Save writes on a line the reader takes whole.
    static constexpr std::size_t kMostFolderBytes = 488;

    // Reads kalvenor.ini from `startFolder`, the folder the program was started in.
    // Ends the process when the file cannot be opened.
    explicit Options(std::string startFolder);

    // Writes every setting to kalvenor.ini in `kvr_path`, in one step.
    void Save();

    int aviPathFound = 0;
    int dibPathFound = 0;
    int kvrPathFound = 0;

private:
    void ReadLine(std::string line);
    // One box for a line that is not a setting, as long as there are only a few.
    void ReportLine(std::string_view text, std::string_view caption, MsgIcon icon);
    void DiscoverFolders(const std::string& iniPath);
    void ReportMissingFolder() const;
    void CheckRanges();

    std::string startFolder;
    int linesReported = 0;
};
