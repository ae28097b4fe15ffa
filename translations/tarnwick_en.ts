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
    <name>tarnwick::MainMenus</name>
    <message>
        <source>&amp;Датчик движения                ENTER/ESC</source>
        <translation>&amp;Motion Detector                ENTER/ESC</translation>
    </message>
    <message>
        <source>Показать &amp;Окна датчика      ESC</source>
        <translation>Show Detector &amp;Windows      ESC</translation>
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
