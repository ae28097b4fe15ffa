#include "mqtt/MqttSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QStringDecoder>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/AppError.h"
#include "platform/NumberRules.h"
#include "platform/SettingsStore.h"

namespace tarnwick {

namespace {

const char* const kMqttSource = "MQTT";
constexpr std::size_t kMostCameraId = 64;

std::string Text(const QString& text) {
    return text.toUtf8().toStdString();
}

// A message in the user's language; its text is marked where it stands.
QString Tr(const char* text) {
    return QCoreApplication::translate("tarnwick::MqttSettings", text);
}

}  // namespace

MqttSettings LoadMqttSettings(const SettingsStore& store) {
    MqttSettings s;
    auto get = [&](const char* key, const QString& fallback) {
        return store.GetSetting(kAppTitle, kMqttSection, QString::fromLatin1(key), fallback);
    };
    s.Host = get("Host", QString()).trimmed();
    const QString port = get("Port", QString()).trimmed();
    if (!port.isEmpty()) {
        int value = 0;
        const QByteArray digits = port.toLatin1();
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || ptr != digits.data() + digits.size() || value < 1 ||
            value > 65535) {
            throw AppError(
                kErrMqttSetting, kMqttSource,
                Text(Tr(QT_TRANSLATE_NOOP(
                            "tarnwick::MqttSettings",
                            "раздел \"MQTT\": Port=\"%1\" не является номером порта от 1 до 65535"))
                         .arg(port)));
        }
        s.Port = value;
    }
    s.TLS = ReadFlag(get("TLS", QStringLiteral("0")));
    s.CAFile = get("CAFile", QString());
    s.Username = get("Username", QString());
    s.PasswordFile = get("PasswordFile", QString());
    s.TopicPrefix = get("TopicPrefix", s.TopicPrefix);
    s.Camera = get("Camera", QString());
    return s;
}

std::string CameraId(const std::string& text) {
    std::string id;
    for (unsigned char c : text) {
        char kept = '_';
        if (c >= 'A' && c <= 'Z') {
            kept = static_cast<char>(c - 'A' + 'a');
        } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-') {
            kept = static_cast<char>(c);
        }
        if (kept == '_' && !id.empty() && id.back() == '_') continue;
        id += kept;
    }
    const std::size_t first = id.find_first_not_of("_-");
    if (first == std::string::npos) return "camera";
    id = id.substr(first, id.find_last_not_of("_-") - first + 1);
    if (id.size() > kMostCameraId) {
        id.resize(kMostCameraId);
        id = id.substr(0, id.find_last_not_of("_-") + 1);
    }
    return id;
}

std::string DefaultCameraId(const std::string& hostName, const std::string& source) {
    std::string shown = source;
    if (shown.rfind("/dev/", 0) == 0) shown = shown.substr(5);
    // scheme://user:password@host/...: the credentials are cut out.
    if (std::size_t scheme = shown.find("://"); scheme != std::string::npos) {
        const std::size_t hostStart = scheme + 3;
        const std::size_t hostEnd = shown.find('/', hostStart);
        const std::size_t at =
            shown.rfind('@', hostEnd == std::string::npos ? shown.size() - 1 : hostEnd);
        if (at != std::string::npos && at >= hostStart) shown.erase(hostStart, at + 1 - hostStart);
    }
    if (shown == "-") shown = "stdin";
    return CameraId(hostName + "-" + shown);
}

std::string TopicPrefixProblem(const std::string& prefix) {
    const auto why = [](const char* text) { return Text(Tr(text)); };
    if (prefix.empty()) return why(QT_TRANSLATE_NOOP("tarnwick::MqttSettings", "он пуст"));
    if (prefix.find_first_of("+#") != std::string::npos)
        return why(QT_TRANSLATE_NOOP("tarnwick::MqttSettings",
                                     "в нём есть подстановочный знак (\"+\" или \"#\")"));
    if (prefix.find('\0') != std::string::npos)
        return why(QT_TRANSLATE_NOOP("tarnwick::MqttSettings", "в нём есть символ NUL"));
    if (prefix[0] == '$')
        return why(QT_TRANSLATE_NOOP("tarnwick::MqttSettings",
                                     "он начинается с \"$\", а такие темы брокер держит для себя"));
    if (prefix.front() == '/' || prefix.back() == '/' || prefix.find("//") != std::string::npos)
        return why(QT_TRANSLATE_NOOP("tarnwick::MqttSettings", "в нём есть пустой уровень темы"));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString decoded = utf8.decode(QByteArray::fromStdString(prefix));
    if (utf8.hasError())
        return why(QT_TRANSLATE_NOOP("tarnwick::MqttSettings", "он не в кодировке UTF-8"));
    for (QChar c : decoded) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            return why(
                QT_TRANSLATE_NOOP("tarnwick::MqttSettings", "в нём есть управляющий символ"));
    }
    return {};
}

std::string ReadPasswordFile(const std::string& path) {
    // O_NOFOLLOW is not used: a password file may well be a link into a secrets folder; the
    // mode looked at is that of the file read. O_NONBLOCK: a named pipe would wait for a writer
    // (on the window's thread) before being refused as no regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        throw AppError(kErrMqttSetting, kMqttSource,
                       Text(Tr(QT_TRANSLATE_NOOP("tarnwick::MqttSettings",
                                                 "не удаётся прочитать файл пароля MQTT %1: %2"))
                                .arg(QString::fromStdString(path),
                                     QString::fromLocal8Bit(std::strerror(error)))));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw AppError(kErrMqttSetting, kMqttSource,
                       Text(Tr(QT_TRANSLATE_NOOP("tarnwick::MqttSettings",
                                                 "файл пароля MQTT %1 не является обычным файлом"))
                                .arg(QString::fromStdString(path))));
    }
    if ((info.st_mode & 077) != 0) {
        ::close(fd);
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        throw AppError(kErrMqttSetting, kMqttSource,
                       Text(Tr(QT_TRANSLATE_NOOP(
                                   "tarnwick::MqttSettings",
                                   "у файла пароля MQTT %1 права %2: его может читать не только "
                                   "владелец, поэтому он не используется; оставьте чтение только "
                                   "владельцу (chmod 600 %1)"))
                                .arg(QString::fromStdString(path), QString::fromLatin1(mode))));
    }
    std::string text;
    char buffer[4096];
    while (text.size() < 65536) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw AppError(
                kErrMqttSetting, kMqttSource,
                Text(Tr(QT_TRANSLATE_NOOP("tarnwick::MqttSettings",
                                          "не удаётся прочитать файл пароля MQTT %1: %2"))
                         .arg(QString::fromStdString(path),
                              QString::fromLocal8Bit(std::strerror(error)))));
        }
        if (got == 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    const std::size_t end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    return text;
}

MqttConfig MakeMqttConfig(const MqttSettings& settings, const std::string& hostName,
                          const std::string& source) {
    MqttConfig config;
    config.host = Text(settings.Host);
    config.tls = settings.TLS;
    config.port = settings.Port != 0 ? settings.Port : (settings.TLS ? kMqttTlsPort : kMqttPort);
    config.caFile = Text(settings.CAFile);
    if (!config.tls && !config.caFile.empty()) {
        throw AppError(kErrMqttSetting, kMqttSource,
                       Text(Tr(QT_TRANSLATE_NOOP(
                           "tarnwick::MqttSettings",
                           "раздел \"MQTT\": CAFile задан, а TLS выключен (задайте TLS=1)"))));
    }
    config.username = Text(settings.Username);
    if (!settings.PasswordFile.isEmpty()) {
        if (config.username.empty()) {
            throw AppError(kErrMqttSetting, kMqttSource,
                           Text(Tr(QT_TRANSLATE_NOOP("tarnwick::MqttSettings",
                                                     "раздел \"MQTT\": PasswordFile задан без "
                                                     "Username"))));
        }
        config.password = ReadPasswordFile(Text(settings.PasswordFile));
    }
    config.topicPrefix = Text(settings.TopicPrefix);
    if (std::string why = TopicPrefixProblem(config.topicPrefix); !why.empty()) {
        throw AppError(kErrMqttSetting, kMqttSource,
                       Text(Tr(QT_TRANSLATE_NOOP("tarnwick::MqttSettings",
                                                 "раздел \"MQTT\": TopicPrefix не годится в "
                                                 "начало тем: %1"))
                                .arg(QString::fromStdString(why))));
    }
    config.camera = settings.Camera.isEmpty() ? DefaultCameraId(hostName, source)
                                              : CameraId(Text(settings.Camera));
    return config;
}

std::string LocalHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

}  // namespace tarnwick
