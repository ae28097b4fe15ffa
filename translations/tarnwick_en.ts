<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>tarnwick::ActivityFile</name>
    <message>
        <source>Не удалось создать файл записи %1: %2</source>
        <translation>Cannot create the recording file %1: %2</translation>
    </message>
    <message>
        <source>Не удалось создать файл записи %1: все имена для этой секунды заняты</source>
        <translation>Cannot create the recording file %1: every name for this second is taken</translation>
    </message>
</context>
<context>
    <name>tarnwick::ActivityLog</name>
    <message>
        <source>не удалось записать снимок %1: нет модуля записи JPEG</source>
        <translation>cannot write the snapshot %1: no JPEG writer is available</translation>
    </message>
    <message>
        <source>не удалось записать снимок %1: %2</source>
        <translation>cannot write the snapshot %1: %2</translation>
    </message>
</context>
<context>
    <name>tarnwick::ActivityNotices</name>
    <message>
        <source>Активность в %1</source>
        <translation>Activity at %1</translation>
    </message>
    <message>
        <source>Началась %1
Не записана</source>
        <translation>Began %1
Not recorded</translation>
    </message>
    <message>
        <source>Началась %1
Запись: %2</source>
        <translation>Began %1
Recording: %2</translation>
    </message>
</context>
<context>
    <name>tarnwick::CameraSupervisor</name>
    <message>
        <source>нет кадров с камеры</source>
        <translation>camera lost</translation>
    </message>
    <message>
        <source>изображение с камеры застыло</source>
        <translation>camera frozen</translation>
    </message>
</context>
<context>
    <name>tarnwick::MonitorActivity</name>
    <message>
        <source>мало места на диске, запись не ведётся</source>
        <translation>low disk space, not recording</translation>
    </message>
    <message>
        <source>мало места на диске</source>
        <translation>low disk space</translation>
    </message>
    <message>
        <source>нет связи с брокером MQTT %1, наблюдение продолжается</source>
        <translation>no connection to the MQTT broker %1, watching goes on</translation>
    </message>
    <message>
        <source>Запись активности остановлена: на диске с папкой %1 свободно меньше %2 МБ, а удаление старых записей Tarnwick столько места не освободит.<byte value="xd"/>
Наблюдение продолжается.</source>
        <translation>Activity recording stopped: less than %2 MB is free on the disk of folder %1, and deleting old Tarnwick recordings will not free that much.<byte value="xd"/>
Watching goes on.</translation>
    </message>
    <message>
        <source>Активность не записана: на диске с папкой %1 свободно меньше %2 МБ, а удаление старых записей Tarnwick столько места не освободит.<byte value="xd"/>
Наблюдение продолжается.</source>
        <translation>Activity not recorded: less than %2 MB is free on the disk of folder %1, and deleting old Tarnwick recordings will not free that much.<byte value="xd"/>
Watching goes on.</translation>
    </message>
    <message>
        <source>На диске с папкой %1 свободно меньше %2 МБ, а удаление старых записей Tarnwick столько места не освободит.<byte value="xd"/>
Запись ведётся, пока свободно не меньше %3 МБ.</source>
        <translation>Less than %2 MB is free on the disk of folder %1, and deleting old Tarnwick recordings will not free that much.<byte value="xd"/>
Recordings go on while at least %3 MB is free.</translation>
    </message>
    <message>
        <source>Активность не записана</source>
        <translation>Not recorded</translation>
    </message>
    <message>
        <source>Мало места на диске</source>
        <translation>Low disk space</translation>
    </message>
</context>
<context>
    <name>tarnwick::MotionEngine</name>
    <message>
        <source>Область наблюдения выходит за пределы кадра</source>
        <translation>The watch area lies outside the frame</translation>
    </message>
    <message>
        <source>Формат видео не поддерживается датчиком движения</source>
        <translation>The video format is not supported by the motion detector</translation>
    </message>
    <message>
        <source>Недостаточно памяти</source>
        <translation>Not enough memory</translation>
    </message>
</context>
<context>
    <name>tarnwick::MotionMonitor</name>
    <message>
        <source>Video Driver is not connected to Capture window</source>
        <translation>Video Driver is not connected to Capture window</translation>
    </message>
    <message>
        <source>Error retrieving Frame Bitmap Format</source>
        <translation>Error retrieving Frame Bitmap Format</translation>
    </message>
    <message>
        <source>The mode of video driver output is not supported by Motion</source>
        <translation>The mode of video driver output is not supported by Motion</translation>
    </message>
    <message>
        <source>Ошибка вызова capGetStatus при ожидании завершения Capture</source>
        <translation>Error calling capGetStatus while waiting for Capture to end</translation>
    </message>
    <message>
        <source>Датчик движения остановлен</source>
        <translation>Motion detector stopped</translation>
    </message>
    <message>
        <source>Драйвер захвата прислал кадр в %1 байт, а формату видео (%2x%3, %4 бит) нужно %5 байт.<byte value="xd"/>
Такие кадры пропускаются.</source>
        <translation>A frame of %1 bytes came from the capture driver where the video format (%2x%3, %4 bits) needs %5 bytes.<byte value="xd"/>
Such frames are skipped.</translation>
    </message>
</context>
<context>
    <name>tarnwick::MqttSettings</name>
    <message>
        <source>раздел &quot;MQTT&quot;: Port=&quot;%1&quot; не является номером порта от 1 до 65535</source>
        <translation>section &quot;MQTT&quot;: Port=&quot;%1&quot; is not a port number from 1 to 65535</translation>
    </message>
    <message>
        <source>он пуст</source>
        <translation>it is empty</translation>
    </message>
    <message>
        <source>в нём есть подстановочный знак (&quot;+&quot; или &quot;#&quot;)</source>
        <translation>it holds a wildcard (&quot;+&quot; or &quot;#&quot;)</translation>
    </message>
    <message>
        <source>в нём есть символ NUL</source>
        <translation>it holds a NUL character</translation>
    </message>
    <message>
        <source>он начинается с &quot;$&quot;, а такие темы брокер держит для себя</source>
        <translation>it begins with &quot;$&quot;, which the broker keeps for its own topics</translation>
    </message>
    <message>
        <source>в нём есть пустой уровень темы</source>
        <translation>it has an empty topic level</translation>
    </message>
    <message>
        <source>он не в кодировке UTF-8</source>
        <translation>it is not valid UTF-8</translation>
    </message>
    <message>
        <source>в нём есть управляющий символ</source>
        <translation>it holds a control character</translation>
    </message>
    <message>
        <source>не удаётся прочитать файл пароля MQTT %1: %2</source>
        <translation>cannot read the MQTT password file %1: %2</translation>
    </message>
    <message>
        <source>файл пароля MQTT %1 не является обычным файлом</source>
        <translation>the MQTT password file %1 is not a regular file</translation>
    </message>
    <message>
        <source>у файла пароля MQTT %1 права %2: его может читать не только владелец, поэтому он не используется; оставьте чтение только владельцу (chmod 600 %1)</source>
        <translation>the MQTT password file %1 has mode %2: others than its owner may read it, so it is not used; make it readable by its owner only (chmod 600 %1)</translation>
    </message>
    <message>
        <source>раздел &quot;MQTT&quot;: CAFile задан, а TLS выключен (задайте TLS=1)</source>
        <translation>section &quot;MQTT&quot;: CAFile is given but TLS is off (set TLS=1)</translation>
    </message>
    <message>
        <source>раздел &quot;MQTT&quot;: PasswordFile задан без Username</source>
        <translation>section &quot;MQTT&quot;: PasswordFile is given without a Username</translation>
    </message>
    <message>
        <source>раздел &quot;MQTT&quot;: TopicPrefix не годится в начало тем: %1</source>
        <translation>section &quot;MQTT&quot;: TopicPrefix cannot begin topics: %1</translation>
    </message>
</context>
<context>
    <name>tarnwick::PreActivityFrames</name>
    <message>
        <source>не хватает памяти, чтобы хранить кадры до активности (%1 шт. по %2x%3, %4 бит, всего %5 МБ): уменьшите PreSeconds в разделе &quot;Recording&quot;</source>
        <translation>not enough memory to keep %1 frames of %2x%3 at %4 bits (%5 MB) before an activity: lower PreSeconds in section &quot;Recording&quot;</translation>
    </message>
</context>
<context>
    <name>tarnwick::review::DayTimeline</name>
    <message>
        <source>%1:00–%2:00, активностей: %3</source>
        <translation>%1:00–%2:00, activities: %3</translation>
    </message>
</context>
<context>
    <name>tarnwick::review::Journal</name>
    <message>
        <source>Не удалось прочитать журнал %1: %2</source>
        <translation>Could not read the log %1: %2</translation>
    </message>
    <message>
        <source>%1: идёт запись, удалить её нельзя.</source>
        <translation>%1 is being recorded and cannot be deleted.</translation>
    </message>
    <message>
        <source>Не удалось удалить %1: %2</source>
        <translation>Could not delete %1: %2</translation>
    </message>
    <message>
        <source>Не удалось удалить снимок %1</source>
        <translation>Could not delete the snapshot %1</translation>
    </message>
</context>
<context>
    <name>tarnwick::review::JournalState</name>
    <message>
        <source>Не удалось прочитать %1: %2</source>
        <translation>Could not read %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
</context>
<context>
    <name>tarnwick::review::JournalTable</name>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Длительность</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>Площадь, %</source>
        <translation>Area, %</translation>
    </message>
    <message>
        <source>Объект, %</source>
        <translation>Object, %</translation>
    </message>
    <message>
        <source>Размер файла</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>Просмотрено</source>
        <translation>Seen</translation>
    </message>
    <message>
        <source>Кадры</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>не записана</source>
        <translation>not recorded</translation>
    </message>
    <message>
        <source>идёт запись</source>
        <translation>recording</translation>
    </message>
    <message>
        <source>файла нет</source>
        <translation>no file</translation>
    </message>
    <message>
        <source>файл перезаписан</source>
        <translation>file overwritten</translation>
    </message>
    <message>
        <source>удалена</source>
        <translation>deleted</translation>
    </message>
    <message>
        <source>не читается</source>
        <translation>unreadable</translation>
    </message>
    <message>
        <source>%1 с</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>да</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>no</translation>
    </message>
</context>
<context>
    <name>tarnwick::review::JournalWindow</name>
    <message>
        <source>Журнал активности</source>
        <translation>Activity journal</translation>
    </message>
    <message>
        <source>Отметить все просмотренными</source>
        <translation>Mark all as seen</translation>
    </message>
    <message>
        <source>С</source>
        <translation>From</translation>
    </message>
    <message>
        <source>по</source>
        <translation>to</translation>
    </message>
    <message>
        <source>Только непросмотренные</source>
        <translation>Unseen only</translation>
    </message>
    <message>
        <source> с</source>
        <translation> s</translation>
    </message>
    <message>
        <source>Не короче:</source>
        <translation>At least:</translation>
    </message>
    <message>
        <source>Предыдущий день</source>
        <translation>Previous day</translation>
    </message>
    <message>
        <source>Следующий день</source>
        <translation>Next day</translation>
    </message>
    <message>
        <source>Весь день</source>
        <translation>Whole day</translation>
    </message>
    <message>
        <source>Кадр назад</source>
        <translation>Frame back</translation>
    </message>
    <message>
        <source>Кадр вперёд</source>
        <translation>Frame forward</translation>
    </message>
    <message>
        <source>Журналы (*.log);;Все файлы (*)</source>
        <translation>Logs (*.log);;All files (*)</translation>
    </message>
    <message>
        <source>не читается</source>
        <translation>unreadable</translation>
    </message>
    <message>
        <source>Не удалось открыть %1 в проигрывателе.</source>
        <translation>Could not open %1 in a player.</translation>
    </message>
    <message>
        <source>Не удалось открыть папку %1.</source>
        <translation>Could not open the folder %1.</translation>
    </message>
    <message>
        <source>%1: активностей %2, показано %3</source>
        <translation>%1: %2 activities, %3 shown</translation>
    </message>
    <message>
        <source>; нечитаемых строк пропущено: %1</source>
        <translation>; unreadable lines skipped: %1</translation>
    </message>
    <message>
        <source>кадр %1 из %2, %3</source>
        <translation>frame %1 of %2, %3</translation>
    </message>
    <message>
        <source>%1: идёт запись, удалить её нельзя.</source>
        <translation>%1 is being recorded and cannot be deleted.</translation>
    </message>
    <message>
        <source>Удалить запись %1 с её снимком и кадрами? Строка журнала останется.</source>
        <translation>Delete the recording %1 with its snapshot and frames? The journal line stays.</translation>
    </message>
    <message>
        <source>Не удалось сохранить кадр в %1.</source>
        <translation>Could not save the frame to %1.</translation>
    </message>
    <message>
        <source>Открыть журнал...</source>
        <translation>Open log...</translation>
    </message>
    <message>
        <source>Удалить…</source>
        <translation>Delete…</translation>
    </message>
    <message>
        <source>Воспроизвести</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Открыть в проигрывателе</source>
        <translation>Open in player</translation>
    </message>
    <message>
        <source>Открыть папку</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>Сохранить кадр в PNG</source>
        <translation>Save frame as PNG</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
</context>
<context>
    <name>tarnwick::review::VideoFile</name>
    <message>
        <source>чтение не закончилось за %1 с</source>
        <translation>reading did not finish within %1 s</translation>
    </message>
    <message>
        <source>нет памяти</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>в файле нет видео</source>
        <translation>the file holds no video</translation>
    </message>
    <message>
        <source>в файле нет кадров</source>
        <translation>the file holds no frames</translation>
    </message>
    <message>
        <source>файл не открыт</source>
        <translation>the file is not open</translation>
    </message>
    <message>
        <source>кадр не декодируется</source>
        <translation>the frame cannot be decoded</translation>
    </message>
</context>
</TS>
