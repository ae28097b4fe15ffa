// tarnwick-detect speaks English whatever the desktop's language: its lines are read by logs and
// scripts. The libraries it shares with the program write their messages in the program's
// language, so the English texts are installed for the time of a run.
#pragma once

#include <memory>

class QCoreApplication;

namespace tarnwick::language {
class Translations;
}

namespace tarnwick::detect {

class EnglishTexts {
public:
    // Installs the English texts; makes an application for them when the process has none
    // (leaving the C library's locale as it was, so that numbers are printed as before).
    EnglishTexts();
    ~EnglishTexts();
    EnglishTexts(const EnglishTexts&) = delete;
    EnglishTexts& operator=(const EnglishTexts&) = delete;

private:
    // The application's arguments, which must outlive it.
    int argc_ = 1;
    char name_[16] = "tarnwick-detect";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> app_;
    std::unique_ptr<language::Translations> texts_;
};

}  // namespace tarnwick::detect
