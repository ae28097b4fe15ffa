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
