#include "tools/detect/EnglishTexts.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <clocale>
#include <string>
#include <vector>

#include "language/Language.h"

namespace tarnwick::detect {

EnglishTexts::EnglishTexts() {
    if (QCoreApplication::instance() == nullptr) {
        // Qt takes the environment's locale for the C library too; the CSV and the activity
        // lines are printed with printf and must keep their decimal points.
        const char* current = std::setlocale(LC_ALL, nullptr);
        const std::string before = current != nullptr ? current : "C";
        // A standard stream the caller closed stays closed: the application's own descriptors
        // (its event loop's wake-up) would otherwise take its number, and the lines written to
        // it would go there instead of failing.
        std::vector<int> placeholders;
        for (int fd = 0; fd <= 2; ++fd) {
            if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
            const int held = ::open("/dev/null", O_RDWR | O_CLOEXEC);
            if (held == fd) {
                placeholders.push_back(held);
            } else if (held >= 0) {
                ::close(held);
            }
        }
        app_ = std::make_unique<QCoreApplication>(argc_, argv_);
        for (int fd : placeholders) ::close(fd);
        std::setlocale(LC_ALL, before.c_str());
    }
    texts_ = std::make_unique<language::Translations>(language::Language::English);
}

EnglishTexts::~EnglishTexts() {
    texts_.reset();
    app_.reset();
}

}  // namespace tarnwick::detect
