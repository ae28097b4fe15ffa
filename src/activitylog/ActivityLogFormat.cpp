/*
 * Writes and reads the tab-separated activity log. FormatLogTime and ParseLogTime turn seconds
 * into local "YYYY-MM-DD HH:MM:SS" text and back, and the two Format functions build activity and
 * camera lines from them. ParseLogLine splits a line at tabs and returns an ActivityLine, a
 * CameraLine or std::monostate. Appending goes through AppendLogLine, which creates the folder,
 * opens the file for appending and adds the line with a single write; the two typed appenders
 * first refuse fields that would break the line apart. Every failure is thrown as a LogWriteError
 * that carries its untranslated text and arguments.
 */
#include "activitylog/ActivityLogFormat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "core/LocalTime.h"
#include "core/Translate.h"

namespace tarnwick::activitylog {

namespace {

// Source name given to the AppError base of every LogWriteError thrown here.
const char* const kLogSource = "Recording";
// Written in place of an empty recording name and turned back into an empty name on reading, so a
// recording named "-" reads back the same as no recording.
constexpr std::string_view kNoRecording = "-";
// %1 the log, %2 the system's reason.
const char* const kCannotWrite =
    TW_TRANSLATE_NOOP("tarnwick::activitylog", "Не удалось записать журнал активности %1: %2");

// Splits at tabs; at most `max` fields are kept (the rest of the line is ignored).
template <std::size_t N>
std::size_t SplitTabs(std::string_view line, std::string_view (&fields)[N]) {
    // Each pass stores the text up to the next tab, and the last field stored takes the rest when
    // no tab is left; "a\tb" gives a count of 2, and a line with more than N fields stops after
    // the Nth, the remainder never looked at.
    std::size_t count = 0;
    while (count < N) {
        const std::size_t tab = line.find('\t');
        fields[count++] = line.substr(0, tab);
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    return count;
}

std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading minus but no plus or spaces; ptr != end rejects "12x",
    // out-of-range values fail through ec, and "" also gives nullopt.
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// The caller must keep at + count within text, which ParseLogTime does by checking the length
// first; value is written only when all count characters are digits.
bool Digits(std::string_view text, std::size_t at, std::size_t count, int* value) {
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    *value = v;
    return true;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year, 1900 is not; month must be 1 to 12 because it indexes
    // kDays.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool HoldsLineBreakOrTab(std::string_view text) {
    return text.find_first_of("\t\r\n") != std::string_view::npos;
}

// %1, %2, ... of `text` filled in from `arguments`, each one once.
std::string Filled(std::string_view text, const std::vector<std::string>& arguments) {
    // Only %1 to %9 are recognised, one digit each; a marker without a matching argument, or a
    // lone % at the end, is copied unchanged. "%1: %2" with {"log", "denied"} gives "log: denied",
    // while "%3" with those two stays "%3". Inserted arguments are not scanned again.
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (text[i] == '%' && next >= '1' && next <= '9' &&
            static_cast<std::size_t>(next - '1') < arguments.size()) {
            out += arguments[static_cast<std::size_t>(next - '1')];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

[[noreturn]] void ThrowLogError(const char* text, std::vector<std::string> arguments) {
    throw LogWriteError(text, std::move(arguments));
}

}  // namespace

// The base gets the filled-in untranslated text now, while text_ keeps the marked literal so the
// shown message can still be looked up for translation.
LogWriteError::LogWriteError(const char* text, std::vector<std::string> arguments)
    : AppError(0, kLogSource, Filled(text, arguments)),
      text_(text),
      arguments_(std::move(arguments)) {}

const char* CameraStateText(CameraState state) {
    switch (state) {
        case CameraState::Lost:
            return "camera lost";
        case CameraState::Frozen:
            return "camera frozen";
        case CameraState::Back:
            return "camera back";
    }
    // Reached only for a value outside the three enumerators, which then reads as lost.
    return "camera lost";
}

std::string FormatLogTime(Seconds time) {
    return LocalTimeText(static_cast<std::time_t>(time));
}

std::optional<Seconds> ParseLogTime(std::string_view t) {
    // Exactly "YYYY-MM-DD HH:MM:SS".
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' ||
        t[16] != ':') {
        return std::nullopt;
    }
    int year, month, day, hour, minute, second;
    if (!Digits(t, 0, 4, &year) || !Digits(t, 5, 2, &month) || !Digits(t, 8, 2, &day) ||
        !Digits(t, 11, 2, &hour) || !Digits(t, 14, 2, &minute) || !Digits(t, 17, 2, &second)) {
        return std::nullopt;
    }
    // A second of 60 is let through, years before 1970 are refused, and a day past the month's end
    // such as "2023-02-29" fails through DaysInMonth.
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // the time as the clock on the wall showed it, summer or winter
    // mktime reads the fields as local time; its -1 result marks a time it cannot represent.
    const std::time_t time = std::mktime(&local);
    if (time == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<Seconds>(time);
}

std::string FormatActivityLine(const ActivityLine& r) {
    std::string line = FormatLogTime(r.start);
    line += '\t';
    line += FormatLogTime(r.end);
    line += '\t';
    // The duration is derived here, not stored: start 100 and end 160 write "60", and an end
    // before the start writes "0" rather than a negative number.
    line += std::to_string(r.end >= r.start ? r.end - r.start : 0);
    line += '\t';
    line += r.recording.empty() ? std::string(kNoRecording) : r.recording;
    line += '\t';
    line += std::to_string(r.peakAreaPercent);
    line += '\t';
    line += std::to_string(r.peakSizePercent);
    return line;
}

std::string FormatCameraLine(Seconds at, std::string_view state) {
    std::string line = FormatLogTime(at);
    line += '\t';
    line += state;
    return line;
}

ParsedLine ParseLogLine(std::string_view line) {
    // Dropping one trailing "\r" lets lines with CRLF endings parse.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view f[7];
    const std::size_t count = SplitTabs(line, f);
    const std::optional<Seconds> first = ParseLogTime(f[0]);
    if (!first) return std::monostate{};
    // Exactly two fields make a camera line, whose state must equal one of CameraStateText's three
    // texts.
    if (count == 2) {
        for (const CameraState state :
             {CameraState::Lost, CameraState::Frozen, CameraState::Back}) {
            if (f[1] == CameraStateText(state)) return CameraLine{*first, state};
        }
        return std::monostate{};
    }
    // Three to five fields fit neither shape.
    if (count < 6) return std::monostate{};
    const std::optional<Seconds> end = ParseLogTime(f[1]);
    const std::optional<int> duration = ParseInt(f[2]);
    const std::optional<int> area = ParseInt(f[4]);
    const std::optional<int> size = ParseInt(f[5]);
    // The duration is only checked to be a non-negative number and is then dropped; area and size
    // accept -1, the "none taken" value, and an empty recording field is refused because the
    // writer always puts "-" there.
    if (!end || *end < *first || !duration || *duration < 0 || f[3].empty() || !area ||
        *area < -1 || !size || *size < -1) {
        return std::monostate{};
    }
    ActivityLine activity;
    activity.start = *first;
    activity.end = *end;
    if (f[3] != kNoRecording) activity.recording = std::string(f[3]);
    activity.peakAreaPercent = *area;
    activity.peakSizePercent = *size;
    return activity;
}

void AppendLogLine(const std::string& path, std::string_view text) {
    // absolute() anchors a bare file name at the current directory, so parent_path is a real
    // folder to create.
    const std::filesystem::path folder = std::filesystem::absolute(path).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // is_directory also refuses a folder path that exists but is not a directory.
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        ThrowLogError(TW_TRANSLATE_NOOP("tarnwick::activitylog",
                                        "Не удалось записать журнал активности %1: не удалось "
                                        "создать папку %2"),
                      {path, folder.string()});
    }
    std::string line(text);
    line += '\n';
    // O_APPEND places each write at the file's current end even with other writers; 0644 applies
    // only when the file is created.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) ThrowLogError(kCannotWrite, {path, std::strerror(errno)});
    ssize_t written = 0;
    // A write interrupted by a signal is retried.
    do {
        written = ::write(fd, line.data(), line.size());
    } while (written < 0 && errno == EINTR);
    // A write that returns fewer bytes than the line is reported with ENOSPC's text; the
    // descriptor is closed before any throw.
    const int error =
        written < 0 ? errno : (static_cast<std::size_t>(written) < line.size() ? ENOSPC : 0);
    ::close(fd);
    if (error != 0) ThrowLogError(kCannotWrite, {path, std::strerror(error)});
}

void AppendActivityLine(const std::string& path, const ActivityLine& line) {
    // A tab or a line break in the name would split the line or forge another one.
    if (HoldsLineBreakOrTab(line.recording)) {
        ThrowLogError(TW_TRANSLATE_NOOP("tarnwick::activitylog",
                                        "Не удалось записать журнал активности %1: имя записи %2 "
                                        "содержит табуляцию или перевод строки, которых не может "
                                        "быть в строке журнала"),
                      {path, line.recording});
    }
    AppendLogLine(path, FormatActivityLine(line));
}

void AppendCameraLine(const std::string& path, Seconds at, std::string_view state) {
    // A tab or line break in the state would split the camera line just as in a recording name.
    if (HoldsLineBreakOrTab(state)) {
        ThrowLogError(TW_TRANSLATE_NOOP("tarnwick::activitylog",
                                        "Не удалось записать журнал активности %1: состояние "
                                        "камеры содержит перевод строки"),
                      {path});
    }
    AppendLogLine(path, FormatCameraLine(at, state));
}

std::string SnapshotPathOf(const std::string& recording) {
    // The dot counts only inside the last path component: "/v/x.mp4" gives "/v/x.jpg",
    // "/a/b.c/clip" has its dot in a folder and gives "/a/b.c/clip.jpg", and a name without an
    // extension just gets ".jpg" appended.
    const std::size_t slash = recording.rfind('/');
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = recording.rfind('.');
    const std::size_t stemEnd = dot != std::string::npos && dot >= nameAt ? dot : recording.size();
    return recording.substr(0, stemEnd) + ".jpg";
}

}  // namespace tarnwick::activitylog
