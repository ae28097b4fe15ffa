<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>JournalState</name>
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
    <name>tarnwick::AudioCompression</name>
    <message>
        <source>Список звуковых форматов запрошен неверно</source>
        <translation>The sound format list was asked for wrongly</translation>
    </message>
    <message>
        <source>Звуковой вход не записывает ни в одном формате</source>
        <translation>The sound input records no format</translation>
    </message>
    <message>
        <source>Sound Selection</source>
        <translation>Sound Selection</translation>
    </message>
    <message>
        <source>&amp;Format:</source>
        <translation>&amp;Format:</translation>
    </message>
    <message>
        <source>%1 kHz, %2 Bit, %3</source>
        <translation>%1 kHz, %2 Bit, %3</translation>
    </message>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
</context>
<context>
    <name>tarnwick::AudioInput</name>
    <message>
        <source>Нет звукового входа: %1</source>
        <translation>No sound input: %1</translation>
    </message>
    <message>
        <source>этот звуковой формат записать нельзя</source>
        <translation>the sound format is not one that can be recorded</translation>
    </message>
    <message>
        <source>Звуковой вход отказал: %1</source>
        <translation>The sound input failed: %1</translation>
    </message>
    <message>
        <source>Звуковой формат</source>
        <translation>Sound format</translation>
    </message>
    <message>
        <source>Запись видеопоследовательности</source>
        <translation>Sequence capture</translation>
    </message>
</context>
<context>
    <name>tarnwick::AviWriter</name>
    <message>
        <source>не хватает памяти</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>Ошибка записи в &quot;%1&quot;: %2</source>
        <translation>Error writing &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>Не удалось начать запись в &quot;%1&quot;: %2. Ничего не записано, файл остался прежним.</source>
        <translation>Cannot capture to &apos;%1&apos;: %2. Nothing was recorded; the file was left as it was.</translation>
    </message>
    <message>
        <source>кодер %1 (%2) не принимает кадры %3 x %4: %5</source>
        <translation>the encoder %1 (%2) refused %3 x %4 pictures: %5</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>в системе нет кодера %1</source>
        <translation>this system has no encoder %1</translation>
    </message>
    <message>
        <source>кадры нельзя преобразовать для него</source>
        <translation>the pictures cannot be converted for it</translation>
    </message>
    <message>
        <source>файл не открыт</source>
        <translation>the file is not open</translation>
    </message>
    <message>
        <source>кадр не удалось преобразовать</source>
        <translation>the frame could not be converted</translation>
    </message>
    <message>
        <source>в файле нет звуковой дорожки</source>
        <translation>the file has no sound stream</translation>
    </message>
    <message>
        <source>запись не удалась</source>
        <translation>write failed</translation>
    </message>
</context>
<context>
    <name>tarnwick::CaptureWindow</name>
    <message>
        <source>Full Frames (Uncompressed)</source>
        <translation>Full Frames (Uncompressed)</translation>
    </message>
    <message>
        <source>Video Format</source>
        <translation>Video Format</translation>
    </message>
    <message>
        <source>8 bits (grey)</source>
        <translation>8 bits (grey)</translation>
    </message>
    <message>
        <source>16 bits (RGB555)</source>
        <translation>16 bits (RGB555)</translation>
    </message>
    <message>
        <source>24 bits (RGB)</source>
        <translation>24 bits (RGB)</translation>
    </message>
    <message>
        <source>32 bits (RGB)</source>
        <translation>32 bits (RGB)</translation>
    </message>
    <message>
        <source>Image size</source>
        <translation>Image size</translation>
    </message>
    <message>
        <source>Pixel depth</source>
        <translation>Pixel depth</translation>
    </message>
    <message>
        <source>Video Compression</source>
        <translation>Video Compression</translation>
    </message>
    <message>
        <source>Compressor</source>
        <translation>Compressor</translation>
    </message>
    <message>
        <source>Compression quality</source>
        <translation>Compression quality</translation>
    </message>
    <message>
        <source>Не удалось открыть видеофайл %1: %2</source>
        <translation>Cannot open capture file %1: %2</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>Не удалось зарезервировать %1 байт для видеофайла %2: %3. Файл остался прежним.</source>
        <translation>Cannot reserve %1 bytes for capture file %2: %3. The file was left as it was.</translation>
    </message>
    <message>
        <source>Не удалось зарезервировать %1 байт для видеофайла %2: %3</source>
        <translation>Cannot reserve %1 bytes for capture file %2: %3</translation>
    </message>
    <message>
        <source>Видеоформат изменился после начала записи отдельных кадров в %1</source>
        <translation>The video format has changed since single-frame capture to %1 began</translation>
    </message>
    <message>
        <source>неизвестная ошибка</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>Не удалось создать драйвер захвата</source>
        <translation>The capture driver could not be made</translation>
    </message>
    <message>
        <source>Источник видео не запустился</source>
        <translation>The video source did not start</translation>
    </message>
    <message>
        <source>Источник видео переподключается</source>
        <translation>The video source is being reconnected</translation>
    </message>
    <message>
        <source>Источник видео отказал</source>
        <translation>The video source failed</translation>
    </message>
    <message>
        <source>Select OK to start capture of video sequence
to %1.</source>
        <translation>Select OK to start capture of video sequence
to %1.</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Не удалось начать видеозапись в &quot;%1&quot;: файл открыт для записи отдельных кадров. Ничего не записано; сначала закройте запись отдельных кадров.</source>
        <translation>Cannot capture video to &apos;%1&apos;: the file is open for single frames. Nothing was recorded; close the single-frame capture first.</translation>
    </message>
    <message>
        <source>&quot;%1&quot;: видео записано без звука (%2)</source>
        <translation>&apos;%1&apos;: video recorded without sound (%2)</translation>
    </message>
</context>
<context>
    <name>tarnwick::CommandGuard</name>
    <message>
        <source>Неизвестная ошибка</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>tarnwick::DesktopSoundSink</name>
    <message>
        <source>Сигнал тревоги Tarnwick</source>
        <translation>Tarnwick alarm</translation>
    </message>
</context>
<context>
    <name>tarnwick::DibConverter</name>
    <message>
        <source>неизвестный формат пикселей</source>
        <translation>unknown pixel format</translation>
    </message>
    <message>
        <source>кадры %1 нельзя преобразовать в этот формат</source>
        <translation>cannot convert %1 pictures to the format</translation>
    </message>
    <message>
        <source>кадры %1 не удалось преобразовать: %2</source>
        <translation>cannot convert %1 pictures: %2</translation>
    </message>
    <message>
        <source>не хватает строк</source>
        <translation>rows missing</translation>
    </message>
</context>
<context>
    <name>tarnwick::DriverBase</name>
    <message>
        <source>%1: источник не запущен</source>
        <translation>%1: not started</translation>
    </message>
</context>
<context>
    <name>tarnwick::ExclusiveFile</name>
    <message>
        <source>не удалось создать %1: %2</source>
        <translation>cannot create %1: %2</translation>
    </message>
    <message>
        <source>не удалось создать файл с именем %1 в %2: заняты все номера до %3</source>
        <translation>cannot create a file named %1 in %2: every suffix up to %3 is taken</translation>
    </message>
</context>
<context>
    <name>tarnwick::FileDriver</name>
    <message>
        <source>Не выбран видеофайл или поток</source>
        <translation>No video file or stream has been chosen</translation>
    </message>
    <message>
        <source>Не удалось открыть видео &quot;%1&quot;: %2</source>
        <translation>Cannot open video &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>не хватает памяти</source>
        <translation>out of memory</translation>
    </message>
    <message>
        <source>источник не ответил за %1 с</source>
        <translation>the source did not answer within %1 s</translation>
    </message>
    <message>
        <source>Открытие &quot;%1&quot; отменено</source>
        <translation>Opening &apos;%1&apos; was cancelled</translation>
    </message>
    <message>
        <source>нет видеопотока, который можно декодировать</source>
        <translation>no video stream that can be decoded</translation>
    </message>
    <message>
        <source>у видео нет размера кадра</source>
        <translation>the video has no picture size</translation>
    </message>
    <message>
        <source>Ошибка декодирования &quot;%1&quot;: %2</source>
        <translation>Error decoding &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>Ошибка чтения &quot;%1&quot;: поток оборвался посреди кадра</source>
        <translation>Error reading &apos;%1&apos;: the stream broke off within a frame</translation>
    </message>
    <message>
        <source>Нет данных от &quot;%1&quot; уже %2 с</source>
        <translation>No data from &apos;%1&apos; for %2 s</translation>
    </message>
    <message>
        <source>Ошибка чтения &quot;%1&quot;: %2</source>
        <translation>Error reading &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>Ошибка преобразования &quot;%1&quot;: %2</source>
        <translation>Error converting &apos;%1&apos;: %2</translation>
    </message>
    <message>
        <source>В &quot;%1&quot; нет кадров</source>
        <translation>&apos;%1&apos; has no frames</translation>
    </message>
    <message>
        <source>Конец &quot;%1&quot;</source>
        <translation>End of &apos;%1&apos;</translation>
    </message>
    <message>
        <source>Video Source: %1</source>
        <translation>Video Source: %1</translation>
    </message>
    <message>
        <source>Video file path or stream URL:</source>
        <translation>Video file path or stream URL:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Browse...</translation>
    </message>
    <message>
        <source>Video file</source>
        <translation>Video file</translation>
    </message>
    <message>
        <source>Video files (*.avi *.mp4 *.mkv *.mov *.webm *.mpg *.ts);;All files (*)</source>
        <translation>Video files (*.avi *.mp4 *.mkv *.mov *.webm *.mpg *.ts);;All files (*)</translation>
    </message>
    <message>
        <source>Opening %1 ...</source>
        <translation>Opening %1 ...</translation>
    </message>
    <message>
        <source>Video file or stream</source>
        <translation>Video file or stream</translation>
    </message>
</context>
<context>
    <name>tarnwick::IniSettingsStore</name>
    <message>
        <source>нет доступа к файлу</source>
        <translation>no access to the file</translation>
    </message>
    <message>
        <source>не удалось создать временный файл</source>
        <translation>cannot create a temporary file</translation>
    </message>
    <message>
        <source>файл не записан</source>
        <translation>the file was not written</translation>
    </message>
    <message>
        <source>файл записан не полностью (нет места на диске?)</source>
        <translation>the file was written only in part (is the disk full?)</translation>
    </message>
    <message>
        <source>не удалось проверить записанный файл</source>
        <translation>cannot check the written file</translation>
    </message>
    <message>
        <source>не удалось сохранить копию неразборчивого файла</source>
        <translation>cannot keep a copy of the unreadable file</translation>
    </message>
    <message>
        <source>не удалось создать папку</source>
        <translation>cannot create the folder</translation>
    </message>
    <message>
        <source>файл не найден после записи</source>
        <translation>the file is missing after writing</translation>
    </message>
    <message>
        <source>не удалось закрыть файл для других пользователей</source>
        <translation>cannot close the file to other users</translation>
    </message>
    <message>
        <source>Не удалось записать настройки в файл &quot;%1&quot;: %2</source>
        <translation>Cannot write the settings to the file &quot;%1&quot;: %2</translation>
    </message>
</context>
<context>
    <name>tarnwick::MemorySettingsStore</name>
    <message>
        <source>Не удалось записать настройки в память: запись запрещена</source>
        <translation>Cannot write the settings to memory: writing is forbidden</translation>
    </message>
</context>
<context>
    <name>tarnwick::NumberRules</name>
    <message>
        <source>Параметр &quot;%1&quot;: значение &quot;%2&quot; не является числом</source>
        <translation>Parameter &quot;%1&quot;: the value &quot;%2&quot; is not a number</translation>
    </message>
    <message>
        <source>Параметр &quot;%1&quot;: значение &quot;%2&quot; вне допустимых пределов (от %3 до %4)</source>
        <translation>Parameter &quot;%1&quot;: the value &quot;%2&quot; is out of range (%3 to %4)</translation>
    </message>
</context>
<context>
    <name>tarnwick::SequenceRecorder</name>
    <message>
        <source>Capture Start</source>
        <translation>Capture Start</translation>
    </message>
    <message>
        <source>Из источника видео не получено ни одного кадра</source>
        <translation>No frames captured from the video source</translation>
    </message>
    <message>
        <source>Captured %1 frames (%2 dropped) %3 sec.</source>
        <translation>Captured %1 frames (%2 dropped) %3 sec.</translation>
    </message>
    <message>
        <source>%1. В файле сохранено кадров: %2 (%3 с).</source>
        <translation>%1. The file keeps %2 frames (%3 s).</translation>
    </message>
    <message>
        <source>При записи в %4 пропущено %1 из %2 кадров (%3%).</source>
        <translation>%1 of %2 frames (%3%) were dropped while capturing to %4.</translation>
    </message>
    <message>
        <source>Captured %1 frames (%2 dropped) %3 sec. to %4</source>
        <translation>Captured %1 frames (%2 dropped) %3 sec. to %4</translation>
    </message>
    <message>
        <source>Capture End</source>
        <translation>Capture End</translation>
    </message>
</context>
<context>
    <name>tarnwick::SysInfoDialog</name>
    <message>
        <source>%1 ГБ</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 МБ</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>, логических процессоров: %1</source>
        <translation>, logical processors: %1</translation>
    </message>
    <message>
        <source>неизвестно</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>, доступно %1</source>
        <translation>, %1 available</translation>
    </message>
    <message>
        <source>Система:</source>
        <translation>System:</translation>
    </message>
    <message>
        <source>Ядро:</source>
        <translation>Kernel:</translation>
    </message>
    <message>
        <source>Процессор:</source>
        <translation>Processor:</translation>
    </message>
    <message>
        <source>Память:</source>
        <translation>Memory:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>tarnwick::TestCameraDriver</name>
    <message>
        <source>Video Source: %1</source>
        <translation>Video Source: %1</translation>
    </message>
    <message>
        <source> s</source>
        <translation> s</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
    <message>
        <source> px/s</source>
        <translation> px/s</translation>
    </message>
    <message>
        <source> grey levels</source>
        <translation> grey levels</translation>
    </message>
    <message>
        <source>Cover the lens</source>
        <translation>Cover the lens</translation>
    </message>
    <message>
        <source>An object crosses every</source>
        <translation>An object crosses every</translation>
    </message>
    <message>
        <source>First crossing after</source>
        <translation>First crossing after</translation>
    </message>
    <message>
        <source>Object size</source>
        <translation>Object size</translation>
    </message>
    <message>
        <source>Object speed</source>
        <translation>Object speed</translation>
    </message>
    <message>
        <source>Sensor noise</source>
        <translation>Sensor noise</translation>
    </message>
    <message>
        <source>Frames per second</source>
        <translation>Frames per second</translation>
    </message>
    <message>
        <source>Scene seed</source>
        <translation>Scene seed</translation>
    </message>
    <message>
        <source>Built-in test camera</source>
        <translation>Built-in test camera</translation>
    </message>
</context>
<context>
    <name>tarnwick::V4l2Driver</name>
    <message>
        <source>нет декодера JPEG</source>
        <translation>no JPEG decoder</translation>
    </message>
    <message>
        <source>не хватает памяти для декодера JPEG</source>
        <translation>out of memory for the JPEG decoder</translation>
    </message>
    <message>
        <source>не удалось открыть декодер JPEG: %1</source>
        <translation>cannot open the JPEG decoder: %1</translation>
    </message>
    <message>
        <source>повреждённый кадр JPEG</source>
        <translation>corrupt JPEG frame</translation>
    </message>
    <message>
        <source>неподдерживаемое расположение пикселей</source>
        <translation>unsupported pixel layout</translation>
    </message>
    <message>
        <source>неполный кадр: %1 из %2 байт</source>
        <translation>short frame: %1 of %2 bytes</translation>
    </message>
    <message>
        <source>нет пригодного формата кадра</source>
        <translation>no picture format that can be used</translation>
    </message>
    <message>
        <source>не удалось установить формат: %1</source>
        <translation>cannot set the format: %1</translation>
    </message>
    <message>
        <source>устройство выдаёт кадры %1 размером %2 x %3, их нельзя использовать</source>
        <translation>the device delivers %1 pictures of %2 x %3, which cannot be used</translation>
    </message>
    <message>
        <source>не удалось получить буферы кадров: %1</source>
        <translation>cannot get frame buffers: %1</translation>
    </message>
    <message>
        <source>устройство не выделило буферов кадров</source>
        <translation>the device gave no frame buffers</translation>
    </message>
    <message>
        <source>не удалось отобразить буферы кадров в память: %1</source>
        <translation>cannot map frame buffers: %1</translation>
    </message>
    <message>
        <source>не удалось поставить буферы кадров в очередь: %1</source>
        <translation>cannot queue frame buffers: %1</translation>
    </message>
    <message>
        <source>не удалось запустить поток кадров: %1</source>
        <translation>cannot start streaming: %1</translation>
    </message>
    <message>
        <source>%1: устройство отключено</source>
        <translation>%1: the device is gone</translation>
    </message>
    <message>
        <source>%1: устройство вернуло буфер %2 из %3</source>
        <translation>%1: the device returned buffer %2 of %3</translation>
    </message>
    <message>
        <source>устройство пометило кадр как повреждённый</source>
        <translation>the device marked the frame as damaged</translation>
    </message>
    <message>
        <source>%1: кадры нельзя использовать: %2</source>
        <translation>%1: frames cannot be used: %2</translation>
    </message>
    <message>
        <source>не удалось открыть</source>
        <translation>cannot open</translation>
    </message>
    <message>
        <source>%1: нет пригодного формата кадра</source>
        <translation>%1: no picture format that can be used</translation>
    </message>
    <message>
        <source>Video Source: %1</source>
        <translation>Video Source: %1</translation>
    </message>
    <message>
        <source>The device has no controls.</source>
        <translation>The device has no controls.</translation>
    </message>
</context>
<context>
    <name>tarnwick::activitylog</name>
    <message>
        <source>Не удалось записать журнал активности %1: %2</source>
        <translation>cannot write the activity log %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать журнал активности %1: не удалось создать папку %2</source>
        <translation>cannot write the activity log %1: cannot create the folder %2</translation>
    </message>
    <message>
        <source>Не удалось записать журнал активности %1: имя записи %2 содержит табуляцию или перевод строки, которых не может быть в строке журнала</source>
        <translation>cannot write the activity log %1: the recording&apos;s name %2 holds a tab or a line break, which a log line cannot hold</translation>
    </message>
    <message>
        <source>Не удалось записать журнал активности %1: состояние камеры содержит перевод строки</source>
        <translation>cannot write the activity log %1: a camera state holds a line break</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>not a regular file</translation>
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
        <source>Open log...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Отметить все просмотренными</source>
        <translation>Mark all as seen</translation>
    </message>
    <message>
        <source>Delete…</source>
        <translation type="unfinished"></translation>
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
        <source>Play</source>
        <translation type="unfinished"></translation>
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
        <source>Open in player</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save frame as PNG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Журналы (*.log);;Все файлы (*)</source>
        <translation>Logs (*.log);;All files (*)</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation type="unfinished"></translation>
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
</context>
</TS>
