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
    <name>tarnwick::CaptureDialogSupport</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>tarnwick::CaptureFileCommands</name>
    <message>
        <source>Could not set new capture file: %1</source>
        <translation>Could not set new capture file: %1</translation>
    </message>
    <message>
        <source>AVI Files (*.avi)|*.avi</source>
        <translation>AVI Files (*.avi)|*.avi</translation>
    </message>
    <message>
        <source>Set Capture File</source>
        <translation>Set Capture File</translation>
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
    <name>tarnwick::ClipBox</name>
    <message>
        <source>Переполнение</source>
        <translation>Overflow</translation>
    </message>
    <message>
        <source>Wrong value of BoxLeft is passed to SetBox method. Set BoxLeft &gt;= 0 ADN BoxLeft &lt; RegionWidth</source>
        <translation>Wrong value of BoxLeft is passed to SetBox method. Set BoxLeft &gt;= 0 ADN BoxLeft &lt; RegionWidth</translation>
    </message>
    <message>
        <source>Wrong value of BoxWidth is passed to SetBox method. Set BoxWidth &gt;= 2 AND BoxLeft + BoxWidth &lt;= RegionWidth</source>
        <translation>Wrong value of BoxWidth is passed to SetBox method. Set BoxWidth &gt;= 2 AND BoxLeft + BoxWidth &lt;= RegionWidth</translation>
    </message>
    <message>
        <source>Wrong value of BoxTop is passed to SetBox method. Set BoxTop &gt;= 0 AND BoxTop &lt; RegionHeight</source>
        <translation>Wrong value of BoxTop is passed to SetBox method. Set BoxTop &gt;= 0 AND BoxTop &lt; RegionHeight</translation>
    </message>
    <message>
        <source>Wrong value of BoxHeight is passed to SetBox method. Set BoxHeight &gt;= 2 Or BoxTop + BoxHeight &lt;= RegionHeight</source>
        <translation>Wrong value of BoxHeight is passed to SetBox method. Set BoxHeight &gt;= 2 Or BoxTop + BoxHeight &lt;= RegionHeight</translation>
    </message>
    <message>
        <source>Wrong value of RegionWidth is passed to SetRegionSize method. Set RegionWidth &gt;= 2</source>
        <translation>Wrong value of RegionWidth is passed to SetRegionSize method. Set RegionWidth &gt;= 2</translation>
    </message>
    <message>
        <source>Wrong value of RegionHeight is passed to SetRegionSize method. Set RegionHeight &gt;= 2</source>
        <translation>Wrong value of RegionHeight is passed to SetRegionSize method. Set RegionHeight &gt;= 2</translation>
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
    <name>tarnwick::DetectorViews</name>
    <message>
        <source>Яркость</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Изменения яркости</source>
        <translation>Brightness changes</translation>
    </message>
    <message>
        <source>Контур</source>
        <translation>Edges</translation>
    </message>
    <message>
        <source>Изменения контура</source>
        <translation>Edge changes</translation>
    </message>
    <message>
        <source>Значения датчиков реакций</source>
        <translation>Reaction values</translation>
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
    <name>tarnwick::FileLocations</name>
    <message>
        <source>%1 — системная папка, видеофайлов в ней не бывает.</source>
        <translation>%1 is a system folder that holds no video files.</translation>
    </message>
    <message>
        <source>Папка %1 не существует.</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>%1 — не папка.</source>
        <translation>%1 is not a folder.</translation>
    </message>
    <message>
        <source>%1 — не обычный файл.</source>
        <translation>%1 is not a regular file.</translation>
    </message>
    <message>
        <source>В папку %1 нельзя записывать.</source>
        <translation>The folder %1 cannot be written.</translation>
    </message>
</context>
<context>
    <name>tarnwick::FrameFileCommands</name>
    <message>
        <source>AVI Files (*.avi)|*.avi</source>
        <translation>AVI Files (*.avi)|*.avi</translation>
    </message>
    <message>
        <source>Problems saving capture file</source>
        <translation>Problems saving capture file</translation>
    </message>
    <message>
        <source>Save Single Frame</source>
        <translation>Save Single Frame</translation>
    </message>
    <message>
        <source>DIB Bitmap Files (*.bmp)|*.bmp</source>
        <translation>DIB Bitmap Files (*.bmp)|*.bmp</translation>
    </message>
    <message>
        <source>Problem saving frame</source>
        <translation>Problem saving frame</translation>
    </message>
    <message>
        <source>Save Palette</source>
        <translation>Save Palette</translation>
    </message>
    <message>
        <source>Palette Files (*.pal)|*.pal</source>
        <translation>Palette Files (*.pal)|*.pal</translation>
    </message>
    <message>
        <source>Problem saving palette</source>
        <translation>Problem saving palette</translation>
    </message>
    <message>
        <source>Load Palette</source>
        <translation>Load Palette</translation>
    </message>
    <message>
        <source>Could not load palette file: %1</source>
        <translation>Could not load palette file: %1</translation>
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
    <name>tarnwick::MainMenus</name>
    <message>
        <source>&amp;Датчик движения                ENTER/ESC</source>
        <translation>&amp;Motion Detector                ENTER/ESC</translation>
    </message>
    <message>
        <source>Показать &amp;Окна датчика      ESC</source>
        <translation>Show Detector &amp;Windows   ESC</translation>
    </message>
    <message>
        <source>&amp;Файл</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Загрузить Палитру ...</source>
        <translation>&amp;Load Palette ...</translation>
    </message>
    <message>
        <source>&amp;Выбрать Видеофайл ...</source>
        <translation>Set &amp;Capture File ...</translation>
    </message>
    <message>
        <source>Зарезервировать свободное &amp;место</source>
        <translation>Allocate File &amp;Space</translation>
    </message>
    <message>
        <source>&amp;Сохранить записанный Видеофайл как ...</source>
        <translation>Save Captured Video &amp;As ...</translation>
    </message>
    <message>
        <source>Сохранить &amp;Палитру ...</source>
        <translation>Save &amp;Palette ...</translation>
    </message>
    <message>
        <source>Сохранить один &amp;Кадр ...</source>
        <translation>Save Single &amp;Frame ...</translation>
    </message>
    <message>
        <source>Журнал активности...</source>
        <translation>Activity &amp;Journal...</translation>
    </message>
    <message>
        <source>В&amp;ыход</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Редактировать</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Копировать</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>&amp;Вставить Палитру</source>
        <translation>&amp;Paste Palette</translation>
    </message>
    <message>
        <source>&amp;Параметры ...</source>
        <translation>Pr&amp;eferences ...</translation>
    </message>
    <message>
        <source>&amp;Настройки</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>Формат &amp;Аудио ...</source>
        <translation>&amp;Audio Format ...</translation>
    </message>
    <message>
        <source>&amp;Формат Видео ...</source>
        <translation>&amp;Video Format ...</translation>
    </message>
    <message>
        <source>Видео &amp;источник ...</source>
        <translation>Video &amp;Source ...</translation>
    </message>
    <message>
        <source>&amp;Отображение Видео ...</source>
        <translation>Video &amp;Display ...</translation>
    </message>
    <message>
        <source>Формат &amp;Сжатия Видео ...</source>
        <translation>Video &amp;Compression ...</translation>
    </message>
    <message>
        <source>Режим отображения &amp;Preview</source>
        <translation>&amp;Preview Mode</translation>
    </message>
    <message>
        <source>Режим отображения &amp;Overlay</source>
        <translation>&amp;Overlay Mode</translation>
    </message>
    <message>
        <source>&lt;none&gt;</source>
        <translation>&lt;none&gt;</translation>
    </message>
    <message>
        <source>&amp;Датчик</source>
        <translation>&amp;Detector</translation>
    </message>
    <message>
        <source>&amp;Яркость/контрастность</source>
        <translation>&amp;Brightness/Contrast</translation>
    </message>
    <message>
        <source>&amp;Запись</source>
        <translation>&amp;Capture</translation>
    </message>
    <message>
        <source>&amp;Кадр</source>
        <translation>&amp;Frame</translation>
    </message>
    <message>
        <source>&amp;Серия кадров ...</source>
        <translation>Frame &amp;Series ...</translation>
    </message>
    <message>
        <source>&amp;Видео ...</source>
        <translation>&amp;Video ...</translation>
    </message>
    <message>
        <source>&amp;Палитра ...</source>
        <translation>&amp;Palette ...</translation>
    </message>
    <message>
        <source>&amp;Помощь</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;О программе ...</source>
        <translation>&amp;About ...</translation>
    </message>
    <message>
        <source>&amp;Информация о системе ...</source>
        <translation>&amp;System Information ...</translation>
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
    <name>tarnwick::MotionSettings</name>
    <message>
        <source>Параметр &quot;%1&quot;: значение &quot;%2&quot; не является состоянием флажка (0, 1 или 2)</source>
        <translation>Setting &quot;%1&quot;: the value &quot;%2&quot; is not a check box state (0, 1 or 2)</translation>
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
    <name>tarnwick::NumberRules</name>
    <message>
        <source>Параметр &quot;%1&quot;: значение &quot;%2&quot; не является числом</source>
        <translation>Setting &quot;%1&quot;: the value &quot;%2&quot; is not a number</translation>
    </message>
    <message>
        <source>Параметр &quot;%1&quot;: значение &quot;%2&quot; вне допустимых пределов (от %3 до %4)</source>
        <translation>Setting &quot;%1&quot;: the value &quot;%2&quot; is out of range (%3 to %4)</translation>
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
    <name>tarnwick::RecordingSettings</name>
    <message>
        <source>Параметр %1=%2 вне допустимых пределов (от %3 до %4)</source>
        <translation>Setting %1=%2 is out of range (%3 to %4)</translation>
    </message>
    <message>
        <source>Раздел &quot;Recording&quot;: %1</source>
        <translation>Section &quot;Recording&quot;: %1</translation>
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
    <name>tarnwick::UserCapture</name>
    <message>
        <source>Видеофайл</source>
        <translation>Capture file</translation>
    </message>
    <message>
        <source>Сжатие видео</source>
        <translation>Video compression</translation>
    </message>
    <message>
        <source>Видео источник</source>
        <translation>Video source</translation>
    </message>
    <message>
        <source>Звук</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Видеобиблиотека</source>
        <translation>Video library</translation>
    </message>
    <message>
        <source>Сохранено в %1: кадров %2, секунд %3.</source>
        <translation>Kept in %1: %2 frames, %3 seconds.</translation>
    </message>
    <message>
        <source>Ничего не записано.</source>
        <translation>Nothing was recorded.</translation>
    </message>
    <message>
        <source>Ничего не записано; файл %1 остался как был.</source>
        <translation>Nothing was recorded; %1 was left as it was.</translation>
    </message>
    <message>
        <source>В файл %1 ничего не записано.</source>
        <translation>Nothing was recorded into %1.</translation>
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
    <name>tarnwick::VideoPreviewPane</name>
    <message>
        <source>Длина: %1 с</source>
        <translation>Length: %1 s</translation>
    </message>
    <message>
        <source>Это не видеофайл</source>
        <translation>Not a video file</translation>
    </message>
</context>
<context>
    <name>tarnwick::ViewTexts</name>
    <message>
        <source>Изменение яркости %1% площади области        </source>
        <translation>Brightness change %1% of area                     </translation>
    </message>
    <message>
        <source>Изменение яркости %1% ширины кадра              </source>
        <translation>Brightness change %1% of frame width              </translation>
    </message>
    <message>
        <source>Изменение контура %1% площади области        </source>
        <translation>Edge change %1% of area                           </translation>
    </message>
    <message>
        <source>Изменение контура %1% ширины кадра              </source>
        <translation>Edge change %1% of frame width                    </translation>
    </message>
    <message>
        <source>Яркость</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Яркость с гамма коррекцией %1</source>
        <translation>Brightness, gamma correction %1</translation>
    </message>
    <message>
        <source>%1 - изменения яркости</source>
        <translation>%1 - brightness changes</translation>
    </message>
    <message>
        <source>%1 - контур</source>
        <translation>%1 - edges</translation>
    </message>
    <message>
        <source>%1% площади области</source>
        <translation>%1% of area</translation>
    </message>
    <message>
        <source>%1% ширины кадра</source>
        <translation>%1% of frame width</translation>
    </message>
    <message>
        <source>отсчёт %1     </source>
        <translation>sample %1     </translation>
    </message>
    <message>
        <source>Min=%1</source>
        <translation>Min=%1</translation>
    </message>
    <message>
        <source>Max=%1</source>
        <translation>Max=%1</translation>
    </message>
    <message>
        <source>D=%1</source>
        <translation>D=%1</translation>
    </message>
</context>
<context>
    <name>tarnwick::activitylog</name>
    <message>
        <source>Не удалось записать журнал активности %1: %2</source>
        <translation>Cannot write the activity log %1: %2</translation>
    </message>
    <message>
        <source>Не удалось записать журнал активности %1: не удалось создать папку %2</source>
        <translation>Cannot write the activity log %1: cannot create the folder %2</translation>
    </message>
    <message>
        <source>Не удалось записать журнал активности %1: имя записи %2 содержит табуляцию или перевод строки, которых не может быть в строке журнала</source>
        <translation>Cannot write the activity log %1: the recording&apos;s name %2 holds a tab or a line break, which a log line cannot hold</translation>
    </message>
    <message>
        <source>Не удалось записать журнал активности %1: состояние камеры содержит перевод строки</source>
        <translation>Cannot write the activity log %1: a camera state holds a line break</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>not a regular file</translation>
    </message>
</context>
<context>
    <name>tarnwick::frmAbout</name>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Версия %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Датчик движения и запись видео с камеры.</source>
        <translation>Motion detection and video capture from a camera.</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>tarnwick::frmAlloc</name>
    <message>
        <source>Set File Size</source>
        <translation>Set File Size</translation>
    </message>
    <message>
        <source>Enter the Amount of disk space to set aside for the capture file.  Existing video data in the file will be lost.</source>
        <translation>Enter the Amount of disk space to set aside for the capture file.  Existing video data in the file will be lost.</translation>
    </message>
    <message>
        <source>Free disk space:</source>
        <translation>Free disk space:</translation>
    </message>
    <message>
        <source>MBytes</source>
        <translation>MBytes</translation>
    </message>
    <message>
        <source>Capture file size:</source>
        <translation>Capture file size:</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>tarnwick::frmCapFrame</name>
    <message>
        <source>Capture Frames</source>
        <translation>Capture Frames</translation>
    </message>
    <message>
        <source>Select Capture to capture an image to</source>
        <translation>Select Capture to capture an image to</translation>
    </message>
    <message>
        <source>%1 Frames</source>
        <translation>%1 Frames</translation>
    </message>
    <message>
        <source>C&amp;apture</source>
        <translation>C&amp;apture</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&lt;error: no cap file&gt;</source>
        <translation>&lt;error: no cap file&gt;</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Could not capture frame</source>
        <translation>Could not capture frame</translation>
    </message>
</context>
<context>
    <name>tarnwick::frmCapPal</name>
    <message>
        <source>Capture Palette</source>
        <translation>Capture Palette</translation>
    </message>
    <message>
        <source>To capture a palette from a continuous stream, click on Start.  To capture from specific frames, click on the frame button.  Click on Close to end palette capture.</source>
        <translation>To capture a palette from a continuous stream, click on Start.  To capture from specific frames, click on the frame button.  Click on Close to end palette capture.</translation>
    </message>
    <message>
        <source>Colors:</source>
        <translation>Colors:</translation>
    </message>
    <message>
        <source>%1 Frames</source>
        <translation>%1 Frames</translation>
    </message>
    <message>
        <source>&amp;Frame</source>
        <translation>&amp;Frame</translation>
    </message>
    <message>
        <source>&amp;Start</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Sampling - please wait...</source>
        <translation>Sampling - please wait...</translation>
    </message>
    <message>
        <source>Finished! - %1 frames sampled</source>
        <translation>Finished! - %1 frames sampled</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
</context>
<context>
    <name>tarnwick::frmCapVid</name>
    <message>
        <source>Capture Video Sequence</source>
        <translation>Capture Video Sequence</translation>
    </message>
    <message>
        <source>Frame Rate (FPS):</source>
        <translation>Frame Rate (FPS):</translation>
    </message>
    <message>
        <source>Enable capture time limit</source>
        <translation>Enable capture time limit</translation>
    </message>
    <message>
        <source>Seconds:</source>
        <translation>Seconds:</translation>
    </message>
    <message>
        <source>Capture Audio</source>
        <translation>Capture Audio</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Audio...</source>
        <translation>&amp;Audio...</translation>
    </message>
    <message>
        <source>&amp;Video...</source>
        <translation>&amp;Video...</translation>
    </message>
    <message>
        <source>Com&amp;press...</source>
        <translation>Com&amp;press...</translation>
    </message>
</context>
<context>
    <name>tarnwick::frmFrame</name>
    <message>
        <source>Окно датчика</source>
        <translation>Detector window</translation>
    </message>
</context>
<context>
    <name>tarnwick::frmMain</name>
    <message>
        <source>No capture hardware detected</source>
        <translation>No capture hardware detected</translation>
    </message>
    <message>
        <source>could not create capture window</source>
        <translation>could not create capture window</translation>
    </message>
    <message>
        <source>could not connect to capture driver</source>
        <translation>could not connect to capture driver</translation>
    </message>
    <message>
        <source>Loop while unload</source>
        <translation>Loop while unload</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Информация о системе#OS Information:</source>
        <translation>System Information#OS Information:</translation>
    </message>
    <message>
        <source>
Tarnwick: датчик движения и запись видео.</source>
        <translation>
Tarnwick: motion detector and video capture.</translation>
    </message>
</context>
<context>
    <name>tarnwick::frmMotionPars</name>
    <message>
        <source>Выбор файла ...</source>
        <translation>Choose file ...</translation>
    </message>
    <message>
        <source>Выбор каталога ...</source>
        <translation>Choose folder ...</translation>
    </message>
    <message>
        <source>Деление на ноль</source>
        <translation>Division by zero</translation>
    </message>
    <message>
        <source>Максимальный размер объекта в окне слежения - %1% от ширины кадра.
Значение &apos;%2...&apos; должно быть меньше %1%</source>
        <translation>The largest object in the watch box is %1% of the frame width.
The value &apos;%2...&apos; must be less than %1%</translation>
    </message>
    <message>
        <source>Должен быть выбран хотя бы один способ реагирования</source>
        <translation>At least one way of reacting must be chosen</translation>
    </message>
    <message>
        <source>Дополнительная проверка</source>
        <translation>Additional check</translation>
    </message>
    <message>
        <source>Не был тестирован звуковой сигнал.

Продолжить без теста звука?</source>
        <translation>The sound alarm has not been tested.

Continue without a sound test?</translation>
    </message>
    <message>
        <source>Не было открыто окно установки формата сжатия видеозаписи.

Продолжить без сжатия видео?</source>
        <translation>The video compression format window has not been opened.

Continue without video compression?</translation>
    </message>
    <message>
        <source>Во время работы датчика:

&apos;Пробел&apos; - сброс звукового сигнала
&apos;ESC&apos; - остановка датчика</source>
        <translation>While the detector runs:

&apos;Space&apos; - silence the sound alarm
&apos;ESC&apos; - stop the detector</translation>
    </message>
    <message>
        <source>Дополнительная информация</source>
        <translation>Additional information</translation>
    </message>
    <message>
        <source>Проверка параметров</source>
        <translation>Parameter check</translation>
    </message>
    <message>
        <source>От 0 (оставлять все), 1 (исключать одиночные) до 4 (оставлять только точки у которых есть все 4 соседних)</source>
        <translation>From 0 (keep all), 1 (drop isolated points) to 4 (keep only points that have all 4 neighbours)</translation>
    </message>
    <message>
        <source>От 2 до 255</source>
        <translation>From 2 to 255</translation>
    </message>
    <message>
        <source>От 0 до 99%</source>
        <translation>From 0 to 99%</translation>
    </message>
    <message>
        <source>От 0 до 99%, но меньше ширины и высоты области слежения в %%</source>
        <translation>From 0 to 99%, but less than the watch box width and height in %%</translation>
    </message>
    <message>
        <source> Параметры активизации датчика движения </source>
        <translation> Motion detector triggering </translation>
    </message>
    <message>
        <source>Количество реакций подряд для активизации</source>
        <translation>Reactions in a row to trigger</translation>
    </message>
    <message>
        <source>От 1 до 99 реакций подряд</source>
        <translation>From 1 to 99 reactions in a row</translation>
    </message>
    <message>
        <source>Количество реакций подряд для активизации: от 1 до 99</source>
        <translation>Reactions in a row to trigger: from 1 to 99</translation>
    </message>
    <message>
        <source>Задержка сброса активности, сек.</source>
        <translation>Activity reset delay, sec.</translation>
    </message>
    <message>
        <source>От 1 до 999 секунд</source>
        <translation>From 1 to 999 seconds</translation>
    </message>
    <message>
        <source>Задержка сброса активности: от 1 до 999 секунд</source>
        <translation>Activity reset delay: from 1 to 999 seconds</translation>
    </message>
    <message>
        <source>Гамма коэффициент видеосигнала</source>
        <translation>Video signal gamma</translation>
    </message>
    <message>
        <source>Гамма коэффициент видеокамеры или источника сигнала: от 0,1 до 10; 1- если гамма не учитывать</source>
        <translation>Gamma of the camera or signal source: from 0.1 to 10; 1 - to ignore the gamma</translation>
    </message>
    <message>
        <source>Гамма видеосигнала: от 0,1 до 10; 1- если гамма не учитывать; точка или запятая определяется настройками Windows</source>
        <translation>Video signal gamma: from 0.1 to 10; 1 - to ignore the gamma; decimal point or comma as the system&apos;s regional settings say</translation>
    </message>
    <message>
        <source>Перепад уровня контура</source>
        <translation>Edge level difference</translation>
    </message>
    <message>
        <source>Перепад уровня контура: от 2 до 255</source>
        <translation>Edge level difference: from 2 to 255</translation>
    </message>
    <message>
        <source>пропорционален максимальной яркости области</source>
        <translation>proportional to the box&apos;s maximum brightness</translation>
    </message>
    <message>
        <source>Если включено, перепад уровня контура уменьшается пропорционально максимальной яркости в области слежения относительно уровня 255 - увеличивает чувствительность к контурам при тёмном изображении</source>
        <translation>If on, the edge level difference shrinks in proportion to the maximum brightness in the watch box relative to level 255 - makes edges easier to detect in a dark picture</translation>
    </message>
    <message>
        <source>, но не менее</source>
        <translation>, but at least</translation>
    </message>
    <message>
        <source>От 2 до 255, но меньше либо равен перепаду уровня контура</source>
        <translation>From 2 to 255, but no more than the edge level difference</translation>
    </message>
    <message>
        <source>Минимальный перепад уровня контура: от 2 до 255, но меньше либо равен перепаду уровня контура</source>
        <translation>Minimum edge level difference: from 2 to 255, but no more than the edge level difference</translation>
    </message>
    <message>
        <source>Перепад уровня яркости</source>
        <translation>Brightness level difference</translation>
    </message>
    <message>
        <source>Перепад уровня яркости: от 2 до 255</source>
        <translation>Brightness level difference: from 2 to 255</translation>
    </message>
    <message>
        <source>Если включено, перепад уровня яркости уменьшается пропорционально максимальной яркости в области слежения относительно уровня 255 - увеличивает чувствительность к перепаду яркости при тёмном изображении</source>
        <translation>If on, the brightness level difference shrinks in proportion to the maximum brightness in the watch box relative to level 255 - makes brightness changes easier to detect in a dark picture</translation>
    </message>
    <message>
        <source>От 2 до 255, но меньше либо равен перепаду уровня яркости</source>
        <translation>From 2 to 255, but no more than the brightness level difference</translation>
    </message>
    <message>
        <source>Минимальный перепад уровня яркости: от 2 до 255, но меньше либо равен перепаду уровня яркости</source>
        <translation>Minimum brightness level difference: from 2 to 255, but no more than the brightness level difference</translation>
    </message>
    <message>
        <source>Оставлять только точки контура с количеством соседних точек большим либо равным</source>
        <translation>Keep only edge points whose number of neighbouring points is at least</translation>
    </message>
    <message>
        <source>Количество соседних точек контура: от 0 (оставлять все), 1 (исключать одиночные) до 4 (оставлять только точки у которых есть все 4 соседних)</source>
        <translation>Neighbouring edge points: from 0 (keep all), 1 (drop isolated points) to 4 (keep only points that have all 4 neighbours)</translation>
    </message>
    <message>
        <source>Оставлять только точки изменения контура с количеством соседних большим либо равным</source>
        <translation>Keep only edge change points whose number of neighbours is at least</translation>
    </message>
    <message>
        <source>Количество соседних точек изменения контура: от 0 (оставлять все), 1 (исключать одиночные) до 4 (оставлять только точки у которых есть все 4 соседних)</source>
        <translation>Neighbouring edge change points: from 0 (keep all), 1 (drop isolated points) to 4 (keep only points that have all 4 neighbours)</translation>
    </message>
    <message>
        <source>Оставлять только точки изменения яркости с количеством соседних большим либо равным</source>
        <translation>Keep only brightness change points whose number of neighbours is at least</translation>
    </message>
    <message>
        <source>Количество соседних точек изменения яркости: от 0 (оставлять все), 1 (исключать одиночные) до 4 (оставлять только точки у которых есть все 4 соседних)</source>
        <translation>Neighbouring brightness change points: from 0 (keep all), 1 (drop isolated points) to 4 (keep only points that have all 4 neighbours)</translation>
    </message>
    <message>
        <source>Реагировать на изменения контуров общей площадью более</source>
        <translation>React to edge changes with a total area above</translation>
    </message>
    <message>
        <source>Изменения контуров общей площадью более: от 0 до 99% площади области слежения</source>
        <translation>Edge changes with a total area above: from 0 to 99% of the watch box area</translation>
    </message>
    <message>
        <source>% от площади области слежения</source>
        <translation>% of the watch box area</translation>
    </message>
    <message>
        <source>Реагировать на изменения контура высотой или шириной более</source>
        <translation>React to an edge change taller or wider than</translation>
    </message>
    <message>
        <source>Изменения контура высотой или шириной более: от 0 до 99% ширины всего кадра, но меньше ширины и высоты области слежения в %%</source>
        <translation>Edge change taller or wider than: from 0 to 99% of the whole frame width, but less than the watch box width and height in %%</translation>
    </message>
    <message>
        <source>% от ширины всего кадра</source>
        <translation>% of the whole frame width</translation>
    </message>
    <message>
        <source>Реагировать на изменения яркости общей площадью более</source>
        <translation>React to brightness changes with a total area above</translation>
    </message>
    <message>
        <source>Изменения яркости общей площадью более: от 0 до 99% площади области слежения</source>
        <translation>Brightness changes with a total area above: from 0 to 99% of the watch box area</translation>
    </message>
    <message>
        <source>Реагировать на изменения яркости высотой или шириной более</source>
        <translation>React to a brightness change taller or wider than</translation>
    </message>
    <message>
        <source>Изменения яркости высотой или шириной более: от 0 до 99% ширины всего кадра, но меньше ширины и высоты области слежения в %%</source>
        <translation>Brightness change taller or wider than: from 0 to 99% of the whole frame width, but less than the watch box width and height in %%</translation>
    </message>
    <message>
        <source>Реагировать если размах яркости изображения в области слежения меньше</source>
        <translation>React if the picture&apos;s brightness range in the watch box is below</translation>
    </message>
    <message>
        <source>От 1 до 255</source>
        <translation>From 1 to 255</translation>
    </message>
    <message>
        <source>Минимально допустимый размах яркости в области слежения: от 1 до 255</source>
        <translation>Smallest allowed brightness range in the watch box: from 1 to 255</translation>
    </message>
    <message>
        <source>Звуковая сигнализация активности</source>
        <translation>Sound alarm on activity</translation>
    </message>
    <message>
        <source>Видеозапись активности</source>
        <translation>Record activity on video</translation>
    </message>
    <message>
        <source> Параметры звуковой сигнализации </source>
        <translation> Sound alarm settings </translation>
    </message>
    <message>
        <source>Встроенный звук</source>
        <translation>Built-in sound</translation>
    </message>
    <message>
        <source>Стандартный звуковой сигнал, возможный без звуковой карты</source>
        <translation>The standard beep, which works without a sound card</translation>
    </message>
    <message>
        <source>Звук из файла</source>
        <translation>Sound from file</translation>
    </message>
    <message>
        <source>Звук из выбранного файла</source>
        <translation>Sound from the chosen file</translation>
    </message>
    <message>
        <source>Повторять звук каждые, сек.</source>
        <translation>Repeat the sound every, sec.</translation>
    </message>
    <message>
        <source>От 0 (повторять непрерывно) до 60 секунд</source>
        <translation>From 0 (repeat continuously) to 60 seconds</translation>
    </message>
    <message>
        <source>Повторять звук каждые: от 0 (повторять непрерывно) до 99 секунд</source>
        <translation>Repeat the sound every: from 0 (repeat continuously) to 99 seconds</translation>
    </message>
    <message>
        <source>Тест сигнализации</source>
        <translation>Test the alarm</translation>
    </message>
    <message>
        <source>Выключать сигнализацию через, сек.</source>
        <translation>Stop the alarm after, sec.</translation>
    </message>
    <message>
        <source>От 0 (выключать сразу) до через 9999 секунд</source>
        <translation>From 0 (stop at once) to 9999 seconds</translation>
    </message>
    <message>
        <source>Выключать сигнализацию через: от 0 (выключать сразу) до через 9999 секунд</source>
        <translation>Stop the alarm after: from 0 (stop at once) to 9999 seconds</translation>
    </message>
    <message>
        <source> Параметры видеозаписи </source>
        <translation> Video recording settings </translation>
    </message>
    <message>
        <source>Перезаписывать файл</source>
        <translation>Overwrite the file</translation>
    </message>
    <message>
        <source>Каждая активность перезаписывается в выбранный файл (заменяет предыдущую)</source>
        <translation>Each activity is recorded into the chosen file (replacing the previous one)</translation>
    </message>
    <message>
        <source>Создавать новый файл</source>
        <translation>Create a new file</translation>
    </message>
    <message>
        <source>Активности записываются в отдельные файлы в выбранном каталоге</source>
        <translation>Activities are recorded into separate files in the chosen folder</translation>
    </message>
    <message>
        <source>Частота записи кадр./сек.</source>
        <translation>Recording rate, frames/sec.</translation>
    </message>
    <message>
        <source>От 1 до 30 кадров в секунду</source>
        <translation>From 1 to 30 frames per second</translation>
    </message>
    <message>
        <source>Частота записи: от 1 до 30 кадров в секунду</source>
        <translation>Recording rate: from 1 to 30 frames per second</translation>
    </message>
    <message>
        <source>Формат сжатия записи ...</source>
        <translation>Recording compression ...</translation>
    </message>
    <message>
        <source>Восстанавливать режим Preview после записи</source>
        <translation>Restore Preview mode after recording</translation>
    </message>
    <message>
        <source>Включить, если после остановки записи активности изображение замирает</source>
        <translation>Turn on if the picture freezes after an activity recording stops</translation>
    </message>
    <message>
        <source>Дополнительные предупреждения и информация</source>
        <translation>Extra warnings and information</translation>
    </message>
    <message>
        <source>Разрешает предупреждения о выполнении необязательных, но полезных действий</source>
        <translation>Allows warnings about optional but useful steps</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Запомнить параметры и запустить датчик</source>
        <translation>Save the settings and start the detector</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Не запоминать параметры и не запускать датчик</source>
        <translation>Do not save the settings and do not start the detector</translation>
    </message>
    <message>
        <source>Параметры датчика движения, звукового сигнала и записи активностей</source>
        <translation>Motion detector, sound alarm and activity recording settings</translation>
    </message>
</context>
<context>
    <name>tarnwick::frmPrefs</name>
    <message>
        <source>Настройки</source>
        <translation>Preferences</translation>
    </message>
    <message>
        <source>Background color</source>
        <translation>Background color</translation>
    </message>
    <message>
        <source>Maximum number of frames</source>
        <translation>Maximum number of frames</translation>
    </message>
    <message>
        <source>Video and audio synchronization</source>
        <translation>Video and audio synchronization</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Lt Gray</source>
        <translation>Lt Gray</translation>
    </message>
    <message>
        <source>Dk Gray</source>
        <translation>Dk Gray</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>27,000    (15 minutes @ 30fps)</source>
        <translation>27,000    (15 minutes @ 30fps)</translation>
    </message>
    <message>
        <source>324,000    (3 hours @ 30fps)</source>
        <translation>324,000    (3 hours @ 30fps)</translation>
    </message>
    <message>
        <source>Synch &amp;video to audio</source>
        <translation>Synch &amp;video to audio</translation>
    </message>
    <message>
        <source>(video frame rate may change, VFW 1.x default)</source>
        <translation>(video frame rate may change, VFW 1.x default)</translation>
    </message>
    <message>
        <source>&amp;No master (streams may differ in length)</source>
        <translation>&amp;No master (streams may differ in length)</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
<context>
    <name>tarnwick::mACM</name>
    <message>
        <source>Звуковой сервер вернул ошибку</source>
        <translation>The sound server returned an error</translation>
    </message>
    <message>
        <source>Звуковой сервер вернул ошибку: %1</source>
        <translation>The sound server returned an error: %1</translation>
    </message>
    <message>
        <source>Select Sound Format</source>
        <translation>Select Sound Format</translation>
    </message>
    <message>
        <source>Could not set new audio format</source>
        <translation>Could not set new audio format</translation>
    </message>
</context>
<context>
    <name>tarnwick::mCmnDlg</name>
    <message>
        <source>Сохранить как</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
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
