/*
 * Reads beep command lines into a melody in two stages. Splitter cuts the text into commands and
 * words, then PlayCommand collects each command's options in a Tone and has Player lay it on the
 * time line. One Player serves all the commands, so its clock and its count of tones run on from
 * one to the next. A failure leaves its message in `problem`, which must be empty when ReadBeep is
 * called, because a message there is how it learns that the splitting failed.
 */
#include "tools/import/beep_read.h"

#include <vector>

#include "tools/import/decimal.h"
#include "tools/import/shown_text.h"

namespace importer {

namespace {

constexpr double DefaultHz = 440, DefaultMillis = 200, DefaultDelayMillis = 100;
constexpr double MostMillis = 1e8;  // a day and more: any longer is a mistake
constexpr double MostHz = 65535;

// Words of each command, split as a shell splits them (quotes, backslashes, comments).
class Splitter {
public:
    explicit Splitter(std::string_view text) : text_(text) {}

    std::vector<std::vector<std::string>> Commands(std::string& problem) {
        // Take leaves `at_` on the last character it used, and the loop steps past it.
        for (at_ = 0; at_ < text_.size(); ++at_) {
            if (!Take(problem)) return {};
        }
        EndCommand();
        // EndCommand leaves an empty command at the back in every case, either a new one or one
        // that got no words, and this removes it.
        commands_.pop_back();
        return commands_;
    }

private:
    bool Next(char c) const { return at_ + 1 < text_.size() && text_[at_ + 1] == c; }
    void Add(std::string_view piece) {
        word_ += piece;
        // Set even for an empty piece, so that '' counts as a word.
        inWord_ = true;
    }
    void EndWord() {
        if (inWord_) commands_.back().push_back(word_);
        word_.clear();
        inWord_ = false;
    }
    void EndCommand() {
        EndWord();
        if (!commands_.back().empty()) commands_.emplace_back();
    }
    // The character at `at_`, and those it takes with it.
    bool Take(std::string& problem) {
        const char c = text_[at_];
        if (c == '\\' && at_ + 1 < text_.size()) {
            // A backslash before a new line vanishes with it and the word goes on; before another
            // character it adds that character as it is.
            if (!Next('\n')) Add(text_.substr(at_ + 1, 1));
            ++at_;
        } else if (c == '\'' || c == '"') {
            const std::size_t close = text_.find(c, at_ + 1);
            if (close == std::string_view::npos) {
                problem = "a quote that is never closed";
                return false;
            }
            // Added to the current word without ending it, so -f"440" is one word.
            Add(text_.substr(at_ + 1, close - at_ - 1));
            at_ = close;
        } else if (c == '#' && !inWord_) {
            while (at_ + 1 < text_.size() && !Next('\n')) ++at_;
        } else if (c == ';' || c == '\n' || (c == '&' && Next('&'))) {
            // Steps over the second '&'. A single one does not come here and is treated as part of
            // a word.
            if (c == '&') ++at_;
            EndCommand();
        } else if (c == ' ' || c == '\t' || c == '\r') {
            EndWord();
        } else {
            Add(text_.substr(at_, 1));
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    // Starts with one empty command, because EndWord adds to the last.
    std::vector<std::vector<std::string>> commands_{1};
    std::string word_;
    bool inWord_ = false;
};

bool IsBeepWord(const std::string& word) {
    return word == "beep" || (word.size() > 5 && word.compare(word.size() - 5, 5, "/beep") == 0);
}

struct Tone {
    double hz = DefaultHz, millis = DefaultMillis, delayMillis = DefaultDelayMillis;
    long repeats = 1;
    bool delayAfterLast = false;
};

class Player {
public:
    explicit Player(Melody& melody) : melody_(melody) {}
    // Each repeat moves the clock on by the tone and, between repeats, by the delay. Three repeats
    // of 200 ms with a delay of 100 ms start at 0, 0.3 and 0.6 s and end at 0.8 s, or at 0.9 s
    // with -D.
    void Play(const Tone& tone) {
        // The count covers all commands together, which also bounds the loop for a huge -r.
        for (long r = 0; r < tone.repeats && played_ < MostSourceTones; ++r, ++played_) {
            const double end = at_ + tone.millis / 1000;
            // A silent tone is not stored but still takes its time.
            if (tone.hz > 0 && tone.millis > 0) melody_.tones.push_back({at_, end, tone.hz});
            at_ = end;
            if (r + 1 < tone.repeats || tone.delayAfterLast) at_ += tone.delayMillis / 1000;
        }
        melody_.end = at_;
    }

private:
    Melody& melody_;
    double at_ = 0;
    std::size_t played_ = 0;
};

// The value of option `letter` (f, l, d, D or r) set in `tone`; false with the problem said.
bool SetOption(char letter, const std::string& value, Tone& tone, std::string& problem) {
    double number = 0;
    long count = 0;
    // Only the frequency may have a fraction.
    const bool whole = letter != 'f';
    const std::string option = std::string("-") + letter;
    if (whole ? !ReadWhole(value, count) : !ReadDecimal(value, number)) {
        problem = "bad value \"" + ShownText(value) + "\" for " + option;
        return false;
    }
    if (whole) number = static_cast<double>(count);
    // Neither reader accepts a sign, so only -r needs a lower limit, to rule out 0.
    if (number > (letter == 'f' ? MostHz : MostMillis) || (letter == 'r' && count < 1)) {
        problem = "value \"" + ShownText(value) + "\" for " + option + " out of range";
        return false;
    }
    switch (letter) {
        case 'f': tone.hz = number; break;
        case 'l': tone.millis = number; break;
        case 'r': tone.repeats = count; break;
        // -d and -D set the same delay, so the later one decides both its length and whether it
        // follows the last repeat.
        default:
            tone.delayMillis = number;
            tone.delayAfterLast = letter == 'D';
            break;
    }
    return true;
}

// One command's words after the leading beep words: its tones, played.
bool PlayCommand(const std::vector<std::string>& words, std::size_t i, Player& player, std::string& problem) {
    Tone tone;
    for (; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "-n" || word == "--new") {
            // Plays what was gathered so far; the next tone starts again from the defaults.
            player.Play(tone);
            tone = Tone{};
            continue;
        }
        if (word.size() < 2 || word[0] != '-' || std::string("fldDr").find(word[1]) == std::string::npos) {
            problem = "not a beep option: \"" + ShownText(word) + "\"";
            return false;
        }
        if (word.size() == 2 && i + 1 == words.size()) {
            problem = word + " needs a value";
            return false;
        }
        // The value is joined ("-f440") or is the next word, which the check above has made sure
        // exists.
        if (!SetOption(word[1], word.size() > 2 ? word.substr(2) : words[++i], tone, problem)) return false;
    }
    // The last tone has no -n after it. This also gives a bare "beep" its one default tone.
    player.Play(tone);
    return true;
}

}  // namespace

bool ReadBeep(std::string_view text, Melody& melody, std::string& problem) {
    melody = Melody{};
    const std::vector<std::vector<std::string>> commands = Splitter(text).Commands(problem);
    if (!problem.empty()) return false;
    if (commands.empty()) {
        problem = "no beep command";
        return false;
    }
    Player player(melody);
    for (const std::vector<std::string>& words : commands) {
        std::size_t i = 0;
        while (i < words.size() && IsBeepWord(words[i])) ++i;
        // Options without a leading beep word are accepted, so "-f 440" alone is a command.
        if (i == 0 && (words[0].empty() || words[0][0] != '-')) {
            problem = "not a beep command: \"" + ShownText(words[0]) + "\"";
            return false;
        }
        if (!PlayCommand(words, i, player, problem)) return false;
    }
    return true;
}

}  // namespace importer
