#pragma once
// The user-interface texts of both programs, with their built-in Russian wording. There is one
// language: nothing replaces these texts at run time. Texts with "%d" or "%s" are format strings.
// Multi-line texts use "\n" between their lines.

#include <string>
#include <string_view>

namespace ZelLocalization {

// Program identity.
inline constexpr std::string_view sProductTitle = "Калварис PRO";
inline constexpr std::string_view sProgramName = "KalvarisPRO"; // settings key, data folder
inline constexpr std::string_view sCompanyFolder = "Zel Software";
inline constexpr std::string_view sVersion = "11.0";
inline constexpr std::string_view sBuildLabel = "Beta 2";

// Display names of the four public folders in the folder browser.
inline constexpr std::string_view sFolderVideo = "Видео";
inline constexpr std::string_view sFolderDocuments = "Документы";
inline constexpr std::string_view sFolderPictures = "Изображения";
inline constexpr std::string_view sFolderMusic = "Музыка";

// Video maker, output page.
inline constexpr std::string_view sVmOutput_Zakryt = "Закрыть";
inline constexpr std::string_view sVmOutput_IzOriginala = "Из оригинала";
inline constexpr std::string_view sVmOutput_Avto = "Авто";
inline constexpr std::string_view sVmOutput_Mono = "Моно";
inline constexpr std::string_view sVmOutput_Stereo = "Стерео";
inline constexpr std::string_view sVmOutput_Zvuk51 = "Звук 5.1";
inline constexpr std::string_view sVmOutput_Kbit = "Кбит";
inline constexpr std::string_view sVmOutput_OriginRazmer = "Оригин. размер";
inline constexpr std::string_view sVmOutput_Avto2 = "(Авто)";
inline constexpr std::string_view sVmOutput_NedavnoVybrannye = "Недавно выбранные";
inline constexpr std::string_view sVmOutput_RezultatyPoiska = "Результаты поиска";
inline constexpr std::string_view sVmOutput_Polzovatelskie = "Пользовательские";

// Video maker, preset search and device lists.
inline constexpr std::string_view sVmSearch_VvediteNazvanieFormata = "Введите название формата...";
inline constexpr std::string_view sVmSearch_VvediteModelTelefona = "Введите модель телефона...";
inline constexpr std::string_view sVmSearch_VvediteNazvanieSayta = "Введите название сайта...";
inline constexpr std::string_view sVmSearch_NeNaydeno = "(Не найдено)";
inline constexpr std::string_view sVmSearch_DlyaPoiskaVvediteV =
    "(Для поиска введите в нижнем поле формат видео)";
inline constexpr std::string_view sVmSearch_DlyaPoiskaVvediteV2 =
    "(Для поиска введите в нижнем поле название телефона)";
inline constexpr std::string_view sVmSearch_DlyaPoiskaVvediteV3 =
    "(Для поиска введите в нижнем поле название сайта)";
inline constexpr std::string_view sVmSearch_DrugieTelefony = "Другие телефоны";
inline constexpr std::string_view sVmSearch_IgrovyePristavki = "Игровые приставки";
inline constexpr std::string_view sVmSearch_MuzykalnyePleery = "Музыкальные плееры";
inline constexpr std::string_view sVmSearch_SvoySaytBlog = "Свой сайт/блог";
inline constexpr std::string_view sVmSearch_Pusto = "Пусто";
inline constexpr std::string_view sVmSearch_KodDlyaVstavki = "Код для вставки";

// Slide editor, shapes, masks and layer kinds.
inline constexpr std::string_view sShape_Tolshchina = "Толщина:";
inline constexpr std::string_view sShape_Zakruglenie = "Закругление:";
inline constexpr std::string_view sShape_VybratMasku = "Выбрать маску...";
inline constexpr std::string_view sShape_ZamenitMasku = "Заменить маску...";
inline constexpr std::string_view sShape_Klipart = "Клипарт";
inline constexpr std::string_view sShape_Oval = "Овал";
inline constexpr std::string_view sShape_Pryamougolnik = "Прямоугольник";
inline constexpr std::string_view sShape_Treugolnik = "Треугольник";
inline constexpr std::string_view sShape_Zvezda = "Звезда";
inline constexpr std::string_view sShape_Risunok = "Рисунок";
inline constexpr std::string_view sShape_Tekst = "Текст";
inline constexpr std::string_view sShape_3dTekst = "3D Текст";
inline constexpr std::string_view sShape_Figura = "Фигура";
inline constexpr std::string_view sShape_KlyuchevoyKadr = "Ключевой кадр";

// Video maker, quality and codec descriptions.
inline constexpr std::string_view sVmQuality_DvdVideoVysokogoKachestva =
    "DVD-видео высокого качества. Кол-во часов для записи на DVD-5: до 1 часа.";
inline constexpr std::string_view sVmQuality_DvdVideoKhoroshegoKachestva =
    "DVD-видео хорошего качества. Кол-во часов для записи на DVD-5: до 1.5 часов.";
inline constexpr std::string_view sVmQuality_DvdVideoObychnogoKachestva =
    "DVD-видео обычного качества. Кол-во часов для записи на DVD-5: до 2 часов.";
inline constexpr std::string_view sVmQuality_VashiNastroykiDlyaSozdaniya =
    "Ваши настройки для создания видео...";
inline constexpr std::string_view sVmQuality_VyberiteRazmeraKadraI =
    "Выберите размера кадра и качество видео";
inline constexpr std::string_view sVmQuality_NastroykiVideoDlyaMobilnogo =
    "Настройки видео для мобильного устройства";
inline constexpr std::string_view sVmQuality_NastroykiVideoDlyaRazmeshcheniya =
    "Настройки видео для размещения на сайте";
inline constexpr std::string_view sVmQuality_FullHd1080p = "Full HD 1080p";
inline constexpr std::string_view sVmQuality_HdReady720p = "HD Ready 720p";

// Video maker, buttons, titles, file filters and progress.
inline constexpr std::string_view sVmButtons_Dalee = "Далее";
inline constexpr std::string_view sVmButtons_Otmena = "Отмена";
inline constexpr std::string_view sVmButtons_Ostanovit = "Остановить";
inline constexpr std::string_view sVmButtons_Konvertirovat = "Конвертировать";
inline constexpr std::string_view sVmButtons_SozdatDvd = "Создать DVD";
inline constexpr std::string_view sVmButtons_KonvertirovanieVideo = "Конвертирование видео";
inline constexpr std::string_view sVmButtons_KonvertirovanieVideoZaversheno =
    "Конвертирование видео завершено";
inline constexpr std::string_view sVmButtons_Oshibka = "Ошибка";
inline constexpr std::string_view sVmButtons_SozdanieDvd = "Создание DVD";
inline constexpr std::string_view sVmButtons_VyborMenyuDlyaDvd = "Выбор меню для DVD";
inline constexpr std::string_view sVmButtons_OformlenieMenyuDlyaDvd = "Оформление меню для DVD";
inline constexpr std::string_view sVmButtons_SozdanieVideoSlaydShou = "Создание видео слайд-шоу";
inline constexpr std::string_view sVmButtons_SozdanieVideo = "Создание видео";
inline constexpr std::string_view sVmButtons_SozdanieFlvVideoDlya =
    "Создание FLV-видео для размещения на вашем сайте";
inline constexpr std::string_view sVmButtons_VideoIGotovyyKod =
    "Видео и готовый код для вставки на сайт";
inline constexpr std::string_view sVmButtons_FaylyProektov = "Файлы проектов";
inline constexpr std::string_view sVmButtons_VseFayly = "Все файлы";
inline constexpr std::string_view sVmButtons_VseIzobrazheniya = "Все изображения";
inline constexpr std::string_view sVmButtons_MuzykalnyyFayly = "Музыкальный файлы";
inline constexpr std::string_view sVmButtons_OtkrytHtmlKodDlya =
    "Открыть HTML-код для вставки на сайт";
inline constexpr std::string_view sVmButtons_Ostanovka = "Остановка...";
inline constexpr std::string_view sVmButtons_VideoVFormate = "Видео в формате";
inline constexpr std::string_view sVmButtons_ProshloVremeni = "Прошло времени:";
inline constexpr std::string_view sVmButtons_OstalosVremeni = "Осталось времени:";

// Video maker, folders, disc burning, web-video presets and DVD standards.
inline constexpr std::string_view sVmFolders_VyberitePapku = "Выберите папку:";
inline constexpr std::string_view sVmFolders_ZapisNaDannyyDisk = "Запись на данный диск невозможна";
inline constexpr std::string_view sVmFolders_UstroystvoNePodderzhivaetZapis =
    "Устройство не поддерживает запись DVD";
inline constexpr std::string_view sVmFolders_FlvVideoSKodekom = "FLV-видео с кодеком H.264 (240p)";
inline constexpr std::string_view sVmFolders_FlvVideoSKodekom2 =
    "FLV-видео с кодеком H.264 (HQ, 360p)";
inline constexpr std::string_view sVmFolders_FlvVideoSKodekom3 =
    "FLV-видео с кодеком H.264 (HQ, 480p)";
inline constexpr std::string_view sVmFolders_FlvVideoSKodekom4 =
    "FLV-видео с кодеком H.264 (HD, 720p)";
inline constexpr std::string_view sVmFolders_FlvVideoSKodekom5 =
    "FLV-видео с кодеком H.264 (HD, 1080p)";
inline constexpr std::string_view sVmFolders_PolzovatelskieNastroyki = "Пользовательские настройки";
inline constexpr std::string_view sVmFolders_PapkaDlyaSokhraneniyaFaylov =
    "Папка для сохранения файлов FLV и HTML:";
inline constexpr std::string_view sVmFolders_DvdVStandartePal =
    "DVD в стандарте PAL (Европа, Россия)";
inline constexpr std::string_view sVmFolders_DvdVStandarteNtsc =
    "DVD в стандарте NTSC (США, Канада, Япония)";

// Templates, DVD results and main window.
inline constexpr std::string_view sTemplates_DobavitVShablony = "Добавить в шаблоны";
inline constexpr std::string_view sTemplates_VvediteImyaShablona = "Введите имя шаблона";
inline constexpr std::string_view sTemplates_NovyyShablon = "Новый шаблон";
inline constexpr std::string_view sTemplates_Sokhranit = "Сохранить";
inline constexpr std::string_view sTemplates_Sozdat = "Создать";
inline constexpr std::string_view sTemplates_Izmenit = "Изменить";
inline constexpr std::string_view sTemplates_Udalit = "Удалить";
inline constexpr std::string_view sTemplates_DobavitVSlaydShou = "Добавить в слайд-шоу";
inline constexpr std::string_view sTemplates_RedaktorSlayda = "Редактор слайда";
inline constexpr std::string_view sTemplates_Prosmotr = "Просмотр";
inline constexpr std::string_view sTemplates_OtkrytSozdannyyDvd = "Открыть созданный DVD";
inline constexpr std::string_view sTemplates_OtkrytSozdannyeDvdPapki =
    "Открыть созданные DVD папки";
inline constexpr std::string_view sTemplates_OtkrytPapkuSSozdannym =
    "Открыть папку с созданным ISO образом";
inline constexpr std::string_view sTemplates_FaylyObrazovIso = "Файлы образов ISO";
inline constexpr std::string_view sTemplates_VyberitePapkuDlyaDvd = "Выберите папку для DVD:";
inline constexpr std::string_view sTemplates_DvdSlideShow = "DVD Slide Show";
inline constexpr std::string_view sTemplates_Versiya = "Версия";
inline constexpr std::string_view sTemplates_AvtorskiePrava = "Авторские права";
inline constexpr std::string_view sTemplates_GromkostIEffekty = "Громкость и эффекты";
inline constexpr std::string_view sTemplates_RedaktorZastavok = "Редактор заставок";
inline constexpr std::string_view sTemplates_Izmenit2 = "Изменить";
inline constexpr std::string_view sTemplates_Dobavit = "Добавить";
inline constexpr std::string_view sTemplates_Imya = "Имя";
inline constexpr std::string_view sTemplates_Raspolozhenie = "Расположение";
inline constexpr std::string_view sTemplates_Izbrannoe = "Избранное";
inline constexpr std::string_view sTemplates_DobavteSlaydyVProekt = "Добавьте слайды в проект...";
inline constexpr std::string_view sTemplates_SlaydDIzD = "Слайд: %d из %d";
inline constexpr std::string_view sTemplates_VsegoSlaydovD = "Всего слайдов: %d";
inline constexpr std::string_view sTemplates_PrimenitKSlaydu = "Применить к слайду";

// Main window commands, slide editor and wizard.
inline constexpr std::string_view sMainCmd_ObnovleniePrevyuSlaydov = "Обновление превью слайдов";
inline constexpr std::string_view sMainCmd_Sinkhronizirovat = "Синхронизировать";
inline constexpr std::string_view sMainCmd_SluchaynyePerekhody = "Случайные переходы";
inline constexpr std::string_view sMainCmd_SluchaynyeEffekty = "Случайные эффекты";
inline constexpr std::string_view sMainCmd_SbrositAnimatsiyu = "Сбросить анимацию";
inline constexpr std::string_view sMainCmd_UpravlenieKameroy = "Управление камерой";
inline constexpr std::string_view sMainCmd_UpravlenieSloyami = "Управление слоями";
inline constexpr std::string_view sMainCmd_AnimatsiyaKamery = "Анимация камеры";
inline constexpr std::string_view sMainCmd_Animatsiya = "Анимация";
inline constexpr std::string_view sMainCmd_KlyuchevyeKadryDlyaKamery = "Ключевые кадры для камеры:";
inline constexpr std::string_view sMainCmd_KlyuchevyeKadryDlyaAnimatsii =
    "Ключевые кадры для анимации:";
inline constexpr std::string_view sMainCmd_ZvukNeVybran = "<Звук не выбран>";
inline constexpr std::string_view sMainCmd_AudioVFormate = "Аудио в формате";
inline constexpr std::string_view sMainCmd_Pauza = "Пауза";
inline constexpr std::string_view sMainCmd_Vozobnovit = "Возобновить";
inline constexpr std::string_view sMainCmd_Zapis = "Запись";
inline constexpr std::string_view sMainCmd_PolnoekrannyyProsmotr = "Полноэкранный просмотр";
inline constexpr std::string_view sMainCmd_VykhodIzPolnoekrannogoRezhima =
    "Выход из полноэкранного режима";
inline constexpr std::string_view sMainCmd_EffektySlayda = "Эффекты слайда";
inline constexpr std::string_view sMainCmd_EffektySlayda2 = "Эффекты слайда";
inline constexpr std::string_view sMainCmd_Effekty = "Эффекты";
inline constexpr std::string_view sMainCmd_Sloy = "Слой";
inline constexpr std::string_view sMainCmd_PolzovatelskieParametry = "Пользовательские параметры";
inline constexpr std::string_view sMainCmd_SokhranitParametry = "Сохранить параметры";
inline constexpr std::string_view sMainCmd_VvediteImyaPreseta = "Введите имя пресета:";
inline constexpr std::string_view sMainCmd_NovyyPreset = "Новый пресет";
inline constexpr std::string_view sMainCmd_Gotovo = "Готово";
inline constexpr std::string_view sMainCmd_VyberiteShablonDlyaSlayd =
    "Выберите шаблон для слайд-шоу";
inline constexpr std::string_view sMainCmd_VyberiteFotografii = "Выберите фотографии";
inline constexpr std::string_view sMainCmd_VyberiteFonovuyuMuzyku = "Выберите фоновую музыку";
inline constexpr std::string_view sMainCmd_Vse = "Все";

// Glow effect (particles) and gallery themes.
inline constexpr std::string_view sGlow_EffektSvecheniya = "Эффект свечения";
inline constexpr std::string_view sGlow_PolzovatelskieParametry = "Пользовательские параметры";
inline constexpr std::string_view sGlow_VvediteZdesSvoyTekst = "Введите здесь свой текст...";
inline constexpr std::string_view sGlow_SokhranitParametry = "Сохранить параметры";
inline constexpr std::string_view sGlow_VvediteImyaPreseta = "Введите имя пресета:";
inline constexpr std::string_view sGlow_NovyyPreset = "Новый пресет";
inline constexpr std::string_view sGlow_PolzovatelskieTsveta = "Пользовательские цвета";
inline constexpr std::string_view sGlow_NedostupnoDlyaTekushcheyObvodki =
    "Недоступно для текущей обводки";
inline constexpr std::string_view sGlow_VseEffektySvecheniya = "Все эффекты свечения";
inline constexpr std::string_view sGlow_VseTemy = "Все темы";
inline constexpr std::string_view sGlow_Zhivotnye = "Животные";
inline constexpr std::string_view sGlow_Avto = "Авто";
inline constexpr std::string_view sGlow_Krasota = "Красота";
inline constexpr std::string_view sGlow_Obrazovanie = "Образование";
inline constexpr std::string_view sGlow_Tsvety = "Цветы";
inline constexpr std::string_view sGlow_Eda = "Еда";
inline constexpr std::string_view sGlow_Meditsina = "Медицина";
inline constexpr std::string_view sGlow_Romantika = "Романтика";
inline constexpr std::string_view sGlow_Sport = "Спорт";
inline constexpr std::string_view sGlow_Tekhnika = "Техника";
inline constexpr std::string_view sGlow_Turizm = "Туризм";
inline constexpr std::string_view sGlow_Zima = "Зима";
inline constexpr std::string_view sGlow_Raznoe = "Разное";

// Various and news window.
inline constexpr std::string_view sMisc_IEshcheDFaylov = " и еще %d файлов.";
inline constexpr std::string_view sMisc_PosmotretVideo = "Посмотреть видео";
inline constexpr std::string_view sMisc_Zakryt = "Закрыть";
inline constexpr std::string_view sMisc_NovostiZelSoftware = "Новости Zel Software";
inline constexpr std::string_view sMisc_SleditZaNovymiProduktami =
    "Следить за новыми продуктами и акциями";

// Messages of the project, video, DVD, templates, browser, effects, backups and recording commands.
inline constexpr std::string_view sMsg_NeUdalosSokhranitFayl =
    "Не удалось сохранить файл проекта. Возможно файл занят другой программой или отсуствуют права "
    "на запись файлов.";
inline constexpr std::string_view sMsg_FaylProektaNeNayden = "Файл проекта не найден.";
inline constexpr std::string_view sMsg_NeUdalosOtkrytFayl =
    "Не удалось открыть файл как проект, возможно он имеет неверный формат или поврежден.";
inline constexpr std::string_view sMsg_ZamenitTekushchiePerekhodyNa =
    "Заменить текущие переходы на случайные?";
inline constexpr std::string_view sMsg_UdalitVseSlaydyIz = "Удалить все слайды из проекта?";
inline constexpr std::string_view sMsg_ProektBylIzmenenSokhranit =
    "Проект был изменен. Сохранить изменения?";
inline constexpr std::string_view sMsg_VybrannoeRazreshenieVideoNe =
    "Выбранное разрешение видео не поддерживается кодеком.";
inline constexpr std::string_view sMsg_SozdanieVideoUspeshnoZaversheno =
    "Создание видео успешно завершено.";
inline constexpr std::string_view sMsg_NeUdalosSozdatPapku =
    "Не удалось создать папку для создания FLV.";
inline constexpr std::string_view sMsg_PrervatSozdanieVideo = "Прервать создание видео?";
inline constexpr std::string_view sMsg_NevernyeParametryVideokodeka =
    "Неверные параметры видеокодека.";
inline constexpr std::string_view sMsg_NevernyeParametryBitreytaVideo =
    "Неверные параметры битрейта видео-потока.";
inline constexpr std::string_view sMsg_NevernyeParametryBitreytaAudio =
    "Неверные параметры битрейта аудио-потока.";
inline constexpr std::string_view sMsg_NevernayaShirinaKadra = "Неверная ширина кадра.";
inline constexpr std::string_view sMsg_NevernayaVysotaKadra = "Неверная высота кадра.";
inline constexpr std::string_view sMsg_NeUdalosInitsializirovatModul =
    "Не удалось инициализировать модуль записи на DVD";
inline constexpr std::string_view sMsg_NaVashemKompyutereNe =
    "На Вашем компьютере не найдено устройств для записи на DVD";
inline constexpr std::string_view sMsg_NeUdalosNaytiRyad =
    "Не удалось найти ряд html или swf-файлов для создания FLV.";
inline constexpr std::string_view sMsg_NeNaydenFaylDlya =
    "Не найден файл для создания видео! Требуется переустановка программы!";
inline constexpr std::string_view sMsg_NeUdalosDobavitFayly = "Не удалось добавить файлы музыки.";
inline constexpr std::string_view sMsg_OchistitSpisokMuzyki = "Очистить список музыки?";
inline constexpr std::string_view sMsg_DannayaFunktsiyaPozvolyaetSinkhronizirovat =
    "Данная функция позволяет синхронизировать Ваше слайд-шоу с музыкой. В результате длительность "
    "каждого слайда будет выставлена в соответствии с продолжительностью музыки.";
inline constexpr std::string_view sMsg_Prodolzhit = "Продолжить?";
inline constexpr std::string_view sMsg_UdalitTekushchiyKlyuchevoyKadr =
    "Удалить текущий ключевой кадр?";
inline constexpr std::string_view sMsg_DlyaDobavleniyaAnimatsiiVyberite =
    "Для добавления анимации выберите нужный слой.";
inline constexpr std::string_view sMsg_UdalitTekushchiyVydelennyySloy =
    "Удалить текущий выделенный слой?";
inline constexpr std::string_view sMsg_DobavitKlyuchevoyKadrDlya =
    "Добавить ключевой кадр для данного времени?";
inline constexpr std::string_view sMsg_ShablonSTakimImenem =
    "Шаблон с таким именем уже существует.";
inline constexpr std::string_view sMsg_NeUdalosZagruzitSlayd =
    "Не удалось загрузить слайд из шаблона.";
inline constexpr std::string_view sMsg_VyDeystvitelnoKhotiteUdalit =
    "Вы действительно хотите удалить данную заставку из коллекции?";
inline constexpr std::string_view sMsg_PosleUdaleniyaZastavkaBudet =
    "После удаления заставка будет некорректно отображаться в ранее сохраненных проектах.";
inline constexpr std::string_view sMsg_NaVydelennomSlaydeBolee =
    "На выделенном слайде более одной фотографии, операция невозможна.";
inline constexpr std::string_view sMsg_NeUdalosZagruzitShablon =
    "Не удалось загрузить шаблон для DVD.";
inline constexpr std::string_view sMsg_NeUdalosZagruzitShablon2 =
    "Не удалось загрузить шаблон для DVD. Возможно файл имеет неверный формат.";
inline constexpr std::string_view sMsg_NeUdalosZagruzitFayl =
    "Не удалось загрузить файл, возможно он поврежден.";
inline constexpr std::string_view sMsg_NeUdalosSokhranitFayl2 =
    "Не удалось сохранить файл шаблона.";
inline constexpr std::string_view sMsg_ShablonUspeshnoSokhranen = "Шаблон успешно сохранен.";
inline constexpr std::string_view sMsg_UdalitVybrannyyShablonDvd = "Удалить выбранный шаблон DVD?";
inline constexpr std::string_view sMsg_NeUdalosOtkrytDvd =
    "Не удалось открыть DVD, возможно диск был извлечен.";
inline constexpr std::string_view sMsg_NeUdalosZagruzitModul =
    "Не удалось загрузить модуль DVD Author, создание DVD к сожалению невозможно.";
inline constexpr std::string_view sMsg_SozdanieDvdZaversheno = "Создание DVD завершено.";
inline constexpr std::string_view sMsg_OshibkaPriSozdaniiDvd = "Ошибка при создании DVD.";
inline constexpr std::string_view sMsg_NevozmozhnoSokhranitFaylProekta =
    "Невозможно сохранить. Файл проекта пуст.";
inline constexpr std::string_view sMsg_EtapZapisiZapisDvd =
    "Этап записи. Запись DVD невозможна, пожалуйста, вставьте другой диск.";
inline constexpr std::string_view sMsg_SlaydBylIzmenenSokhranit =
    "Слайд был изменен. Сохранить изменения?";
inline constexpr std::string_view sMsg_ZastavkaBylaIzmenenaSokhranit =
    "Заставка была изменена. Сохранить изменения?";
inline constexpr std::string_view sMsg_NeUdaetsyaNaytiUkazannuyu =
    "Не удается найти указанную папку.";
inline constexpr std::string_view sMsg_OchistitSpisokIzbrannykhPapok =
    "Очистить список избранных папок?";
inline constexpr std::string_view sMsg_EffektyPrimenyayutsyaTolkoDlya =
    "Эффекты применяются только для простых слайдов с одним фото. Разделить сложные слайды на "
    "простые?";
inline constexpr std::string_view sMsg_NeUdalosProchitatFayl = "Не удалось прочитать файл эффекта.";
inline constexpr std::string_view sMsg_BudutPrimenenySluchaynyeEffekty =
    "Будут применены случайные эффекты для всех слайдов. Сложные слайды будут заменены на простые "
    "с одним фото. Продолжить?";
inline constexpr std::string_view sMsg_NeUdalosProveritObnovleniya =
    "Не удалось проверить обновления...";
inline constexpr std::string_view sMsg_VyIspolzueteSamuyuPoslednyuyu =
    "Вы используете самую последнюю версию.";
inline constexpr std::string_view sMsg_VsyaAnimatsiyaSloevNa =
    "Вся анимация слоев на выделенном слайде будет очищена. Продолжить?";
inline constexpr std::string_view sMsg_VsyaAnimatsiyaSloevNa2 =
    "Вся анимация слоев на выделенных слайдах будет очищена. Продолжить?";
inline constexpr std::string_view sMsg_DlyaDannogoProektaByla =
    "Для данного проекта была создана резервная копия. Загрузить ее?";
inline constexpr std::string_view sMsg_PredydushchiyNovyyProektNe =
    "Предыдущий новый проект не был сохранен, загрузить его резервную копию?";
inline constexpr std::string_view sMsg_PredydushchiyProektNeByl =
    "Предыдущий проект не был сохранен, загрузить его резервную копию?";
inline constexpr std::string_view sMsg_SbrositTekushchieParametryKamery =
    "Сбросить текущие параметры камеры?";
inline constexpr std::string_view sMsg_UbratTekushchiyZvukDlya = "Убрать текущий звук для слайда?";
inline constexpr std::string_view sMsg_UbratTekushchiyZvukDlya2 =
    "Убрать текущий звук для перехода?";
inline constexpr std::string_view sMsg_NeUdalosZagruzitModuli =
    "Не удалось загрузить модули FFmpeg.";
inline constexpr std::string_view sMsg_NeUdalosZapustitZapis =
    "Не удалось запустить запись с микрофона, возможно он не подключен.";
inline constexpr std::string_view sMsg_ZapisVUkazannyyFayl =
    "Запись в указанный файл недоступна. Возможно он открыт в другой программе, либо нет доступа "
    "на запись данных.";
inline constexpr std::string_view sMsg_VProtsesseZapisiProizoshla =
    "В процессе записи произошла ошибка";
inline constexpr std::string_view sMsg_NekotoryeFaylySlaydShou =
    "Некоторые файлы слайд-шоу не были найдены. Продолжить?";
inline constexpr std::string_view sMsg_SbrositTekushchieParametryKlyuchevogo =
    "Сбросить текущие параметры ключевого кадра?";

// Messages of presets and photos.
inline constexpr std::string_view sMsgPreset_TekushchiySloySEffektami =
    "Текущий слой с эффектами будет заменен. Продолжить?";
inline constexpr std::string_view sMsgPreset_UdalitVybrannyyPreset = "Удалить выбранный пресет?";
inline constexpr std::string_view sMsgPreset_PresetSTakimImenem =
    "Пресет с таким именем уже существует. Заменить?";
inline constexpr std::string_view sMsgPreset_UdalitTekushchiyEffektDlya =
    "Удалить текущий эффект для слайда?";
inline constexpr std::string_view sMsgPreset_NeUdalosZagruzitFayl =
    "Не удалось загрузить файл шаблона, возможно он поврежден или перемещен.";
inline constexpr std::string_view sMsgPreset_NeUdalosNaytiFayly =
    "Не удалось найти файлы изображений в выбранной папке.";
inline constexpr std::string_view sMsgPreset_OchistitVesSpisokFotografiy =
    "Очистить весь список фотографий?";
inline constexpr std::string_view sMsgPreset_UdalitVybrannyyPreset2 = "Удалить выбранный пресет?";
inline constexpr std::string_view sMsgPreset_PresetSTakimImenem2 =
    "Пресет с таким именем уже существует. Заменить?";

// Time line, soundtrack and update notice.
inline constexpr std::string_view sTimeLine_OchistitVsyuMuzyku = "Очистить всю музыку";
inline constexpr std::string_view sTimeLine_OchistitKommentarii = "Очистить комментарии";
inline constexpr std::string_view sTimeLine_ObshchayaDlitelnostMuzyki = "Общая длительность музыки";
inline constexpr std::string_view sTimeLine_ObshchayaDlitelnostKommentariev =
    "Общая длительность комментариев";
inline constexpr std::string_view sTimeLine_ObshchayaDlitelnostSlaydShou =
    "Общая длительность слайд-шоу";
inline constexpr std::string_view sTimeLine_Proslushat = "Прослушать";
inline constexpr std::string_view sTimeLine_Ostanovit = "Остановить";
inline constexpr std::string_view sTimeLine_DobavitKProektu = "Добавить к проекту";
inline constexpr std::string_view sTimeLine_SkachatObnovlenie = "Скачать обновление";
inline constexpr std::string_view sTimeLine_UznatBolshe = "Узнать больше";
inline constexpr std::string_view sTimeLine_Parametry = "Параметры";
inline constexpr std::string_view sTimeLine_PeretashchiteFotoSyuda = "Перетащите фото сюда";
inline constexpr std::string_view sTimeLine_ObrezatAudio = "Обрезать аудио";
inline constexpr std::string_view sTimeLine_VremyaSlayda = "Время слайда";
inline constexpr std::string_view sTimeLine_VremyaPerekhoda = "Время перехода";
inline constexpr std::string_view sTimeLine_DvazhdyKlikniteDlyaZapisi =
    "Дважды кликните для записи с микрофона";
inline constexpr std::string_view sTimeLine_DvazhdyKlikniteDlyaDobavleniya =
    "Дважды кликните для добавления музыки";
inline constexpr std::string_view sTimeLine_RedaktirovatSlayd = "Редактировать слайд";
inline constexpr std::string_view sTimeLine_VybratZvukiDlyaSlayda = "Выбрать звуки для слайда";
inline constexpr std::string_view sTimeLine_Slaydy = "Слайды";
inline constexpr std::string_view sTimeLine_ShkalaVremeni = "Шкала времени";
inline constexpr std::string_view sTimeLine_Sek = " сек.";
inline constexpr std::string_view sTimeLine_OchistitSpisokGolosovykhKommentariev =
    "Очистить список голосовых комментариев?";

// Text layers, collages and animation presets.
inline constexpr std::string_view sTextLayer_Tekst = "ТЕКСТ";
inline constexpr std::string_view sTextLayer_SvetyashchiysyaTekst = "Светящийся текст";
inline constexpr std::string_view sTextLayer_PerelivayushchiysyaTekstFtf =
    "Переливающийся текст.ftf";
inline constexpr std::string_view sTextLayer_PrimenitStil = "Применить стиль";
inline constexpr std::string_view sTextLayer_VyklyuchitZvuk = "Выключить звук";
inline constexpr std::string_view sTextLayer_VklyuchitZvuk = "Включить звук";
inline constexpr std::string_view sTextLayer_IskhodnoeVremya = "Исходное время:";
inline constexpr std::string_view sTextLayer_PosleObrezki = "После обрезки:";
inline constexpr std::string_view sTextLayer_ProsmotrVideo = "Просмотр видео";
inline constexpr std::string_view sTextLayer_PeretashchiteFotoIliVideo =
    "Перетащите\nфото или видео\nиз списка выше";
inline constexpr std::string_view sTextLayer_VyberiteFotografiiDlyaKollazha =
    "Выберите фотографии для коллажа:";
inline constexpr std::string_view sTextLayer_VyberiteVideoDlyaKollazha =
    "Выберите видео для коллажа:";
inline constexpr std::string_view sTextLayer_VyberiteFotoIVideo =
    "Выберите фото и видео для коллажа:";
inline constexpr std::string_view sTextLayer_TakzheVyMozheteDobavit =
    "Также вы можете добавить или заменить фотографии позже.";
inline constexpr std::string_view sTextLayer_TakzheVyMozheteDobavit2 =
    "Также вы можете добавить или заменить видео позже.";
inline constexpr std::string_view sTextLayer_TakzheVyMozheteDobavit3 =
    "Также вы можете добавить или заменить фото и видео позже.";
inline constexpr std::string_view sTextLayer_UbratFoto = "Убрать фото";
inline constexpr std::string_view sTextLayer_UbratVideo = "Убрать видео";
inline constexpr std::string_view sTextLayer_UbratIzSpiska = "Убрать из списка";
inline constexpr std::string_view sTextLayer_DrugieNabory = "Другие наборы";
inline constexpr std::string_view sTextLayer_BezOgranicheniy = "Без ограничений";
inline constexpr std::string_view sTextLayer_VseFormatyVideo = "Все форматы видео";
inline constexpr std::string_view sTextLayer_Video = "-видео";
inline constexpr std::string_view sTextLayer_EffektyPrimenyayutsyaTolkoDlya =
    "Эффекты применяются только для слайдов с фото.";
inline constexpr std::string_view sTextLayer_EffektyPrimenyatsyaTolkoDlya =
    "Эффекты применятся только для слайдов с фото. Продолжить?";
inline constexpr std::string_view sTextLayer_Foto = "Фото:";
inline constexpr std::string_view sTextLayer_Animatsiya = "Анимация:";
inline constexpr std::string_view sTextLayer_DobavitAnimatsiyu = "Добавить анимацию";
inline constexpr std::string_view sTextLayer_Primenit = "Применить";
inline constexpr std::string_view sTextLayer_VybratStil = "Выбрать стиль";
inline constexpr std::string_view sTextLayer_PrimenitAnimatsiyu = "Применить анимацию";
inline constexpr std::string_view sTextLayer_DobavitNaSlayd = "Добавить на слайд";
inline constexpr std::string_view sTextLayer_PrimenitStil2 = "Применить стиль";
inline constexpr std::string_view sTextLayer_PeremestitZaPredelyEkrana =
    "Переместить за пределы экрана влево";
inline constexpr std::string_view sTextLayer_PeremestitZaPredelyEkrana2 =
    "Переместить за пределы экрана вправо";
inline constexpr std::string_view sTextLayer_PeremestitZaPredelyEkrana3 =
    "Переместить за пределы экрана вверх";
inline constexpr std::string_view sTextLayer_PeremestitZaPredelyEkrana4 =
    "Переместить за пределы экрана вниз";
inline constexpr std::string_view sTextLayer_SluchaynayaPozitsiyaPoX = "Случайная позиция по X";
inline constexpr std::string_view sTextLayer_SluchaynayaPozitsiyaPoY = "Случайная позиция по Y";
inline constexpr std::string_view sTextLayer_SluchaynayaPozitsiyaPoZ = "Случайная позиция по Z";
inline constexpr std::string_view sTextLayer_SluchaynyyUgolPoOsyam = "Случайный угол по осям OYZ";
inline constexpr std::string_view sTextLayer_SluchaynyyUgolPoOsyam2 = "Случайный угол по осям OXZ";
inline constexpr std::string_view sTextLayer_SluchaynyyUgolPoOsyam3 = "Случайный угол по осям OXY";
inline constexpr std::string_view sTextLayer_SluchaynyyTsvetRValue = "Случайный цвет (R-value)";
inline constexpr std::string_view sTextLayer_SluchaynyyTsvetGValue = "Случайный цвет (G-value)";
inline constexpr std::string_view sTextLayer_SluchaynyyTsvetBValue = "Случайный цвет (B-value)";
inline constexpr std::string_view sTextLayer_SluchaynyyUrovenProzrachnosti =
    "Случайный уровень прозрачности";
inline constexpr std::string_view sTextLayer_SluchaynyyMasshtab = "Случайный масштаб";
inline constexpr std::string_view sTextLayer_FaylyJpeg = "Файлы JPEG";
inline constexpr std::string_view sTextLayer_FaylyPng = "Файлы PNG";
inline constexpr std::string_view sTextLayer_FaylyBmp = "Файлы BMP";

// Layer limits, music and project saving.
inline constexpr std::string_view sLimits_UdalitEtotPunktAnimatsii = "Удалить этот пункт анимации?";
inline constexpr std::string_view sLimits_NevozmozhnoDobavitNaSlayd =
    "Невозможно добавить на слайд более 15 слоев видео и GIF-анимации.";
inline constexpr std::string_view sLimits_NevozmozhnoDobavitNaSlayd2 =
    "Невозможно добавить на слайд более 15 слоев видео.";
inline constexpr std::string_view sLimits_NevozmozhnoDobavitNaSlayd3 =
    "Невозможно добавить на слайд более 15 слоев GIF-анимации.";
inline constexpr std::string_view sLimits_Muzyka = "Музыка";
inline constexpr std::string_view sLimits_KollektsiyaMuzyki = "Коллекция музыки";
inline constexpr std::string_view sLimits_DobavitMuzyku = "Добавить музыку";
inline constexpr std::string_view sLimits_SozdanieVideoByloOstanovleno =
    "Создание видео было остановлено";
inline constexpr std::string_view sLimits_VseIzobrazheniya = "Все изображения";
inline constexpr std::string_view sLimits_Sovremennye = "Современные";
inline constexpr std::string_view sLimits_Neobychnye = "Необычные";
inline constexpr std::string_view sLimits_Universalnye = "Универсальные";
inline constexpr std::string_view sLimits_Yarkie = "Яркие";
inline constexpr std::string_view sLimits_OtklyuchitZvuk = "Отключить звук";
inline constexpr std::string_view sLimits_VklyuchitZvuk = "Включить звук";
inline constexpr std::string_view sLimits_PeremeshatVseSlaydyV =
    "Перемешать все слайды в случайном порядке?";
inline constexpr std::string_view sLimits_VyberitePapkuDlyaSokhraneniya =
    "Выберите папку для сохранения проекта и файлов...";
inline constexpr std::string_view sLimits_NastroykiVideoDlyaTelevizorov =
    "Настройки видео для телевизоров, медиаплееров и приставок";
inline constexpr std::string_view sLimits_TelevizoryIMediapleery = "Телевизоры и медиаплееры";
inline constexpr std::string_view sLimits_SokhranenieProektaZaversheno =
    "Сохранение проекта завершено.";
inline constexpr std::string_view sLimits_VoznikliOshibkiPriSokhranenii =
    "Возникли ошибки при сохранении проекта.";
inline constexpr std::string_view sLimits_UdalitVseLogotipyI = "Удалить все логотипы и текст?";
inline constexpr std::string_view sLimits_NeUdalosDobavitSleduyushchie =
    "Не удалось добавить следующие файлы, возможно они были удалены или перемещены.";

// Uninstall title, slides and transition catalogue.
inline constexpr std::string_view sCatalogue_KalvarisProUdalenie = "Калварис PRO - Удаление";
inline constexpr std::string_view sCatalogue_NachalnyySlayd = "Начальный слайд";
inline constexpr std::string_view sCatalogue_FinalnyySlayd = "Финальный слайд";
inline constexpr std::string_view sCatalogue_Standartnye = "Стандартные";
inline constexpr std::string_view sCatalogue_3dPerekhody = "3D-переходы";
inline constexpr std::string_view sCatalogue_Gradienty = "Градиенты";
inline constexpr std::string_view sCatalogue_Dvoynye = "Двойные";
inline constexpr std::string_view sCatalogue_Perekhody = "Переходы";
inline constexpr std::string_view sCatalogue_Drugie = "Другие";
inline constexpr std::string_view sCatalogue_KonstruktorPerekhodov = "Конструктор переходов";
inline constexpr std::string_view sCatalogue_SozdatSvoiPerekhody = "Создать свои переходы";
inline constexpr std::string_view sCatalogue_Slayd1 = "Слайд №1";
inline constexpr std::string_view sCatalogue_Slayd2 = "Слайд №2";
inline constexpr std::string_view sCatalogue_KonstruktorPerekhodovDlyaKalvaris =
    "Конструктор переходов для Калварис PRO";
inline constexpr std::string_view sCatalogue_PosmotriteObuchayushcheeVideoPo =
    "Посмотрите обучающее видео по созданию анимации для своих фото...";
inline constexpr std::string_view sCatalogue_PosmotriteObuchayushcheeVideoPo2 =
    "Посмотрите обучающее видео по созданию своих переходов для слайд-шоу...";
inline constexpr std::string_view sCatalogue_EffektyDlyaFoto = "Эффекты для фото:";
inline constexpr std::string_view sCatalogue_EffektyDlyaAnimatsii = "Эффекты для анимации:";
inline constexpr std::string_view sCatalogue_Polzovatelskie = "Пользовательские";
inline constexpr std::string_view sCatalogue_VseEffekty = "Все эффекты";
inline constexpr std::string_view sCatalogue_Zasvetki = "Засветки";
inline constexpr std::string_view sCatalogue_Tsvetnye = "Цветные";
inline constexpr std::string_view sCatalogue_Starinnye = "Старинные";
inline constexpr std::string_view sCatalogue_ZasvetkiITekstury = "Засветки и текстуры";

// Colour dialog and saving.
inline constexpr std::string_view sColorAddToSet = "Добавить в набор";
inline constexpr std::string_view sColorEyedropperHint = "Определить цвет с помощью пипетки";
inline constexpr std::string_view sColorMainColors = "Основные цвета:";
inline constexpr std::string_view sColorAdditionalColors = "Дополнительные цвета:";
inline constexpr std::string_view sColorDialogTitle = "Выбор цвета";
inline constexpr std::string_view sColorRed = "Красный:";
inline constexpr std::string_view sColorGreen = "Зеленый:";
inline constexpr std::string_view sColorBlue = "Синий:";
inline constexpr std::string_view sColorHex = "Hex:";
inline constexpr std::string_view sColorOK = "OK";
inline constexpr std::string_view sColorSave = "Сохранить";
inline constexpr std::string_view sFilterGifFiles = "Файлы GIF";

// Message box titles and buttons.
inline constexpr std::string_view sMsgTitleWarning = "Предупреждение";
inline constexpr std::string_view sMsgTitleError = "Ошибка";
inline constexpr std::string_view sMsgTitleInformation = "Информация";
inline constexpr std::string_view sMsgTitleConfirmation = "Вопрос";
inline constexpr std::string_view sMsgButtonYes = "Да";
inline constexpr std::string_view sMsgButtonNo = "Нет";
inline constexpr std::string_view sMsgButtonOK = "OK";
inline constexpr std::string_view sMsgButtonCancel = "Отмена";
inline constexpr std::string_view sMsgButtonHelp = "Справка";
inline constexpr std::string_view sMsgButtonAbort = "Прервать";
inline constexpr std::string_view sMsgButtonRetry = "Повторить";
inline constexpr std::string_view sMsgButtonIgnore = "Игнорировать";
inline constexpr std::string_view sMsgButtonAll = "Все";
inline constexpr std::string_view sMsgButtonNoToAll = "Нет для всех";
inline constexpr std::string_view sMsgButtonYesToAll = "Да для всех";
inline constexpr std::string_view sMsgButtonClose = "Закрыть";

// Progress, prompt, error report and about windows.
inline constexpr std::string_view sProgress_Zagruzka = "Загрузка...";
inline constexpr std::string_view sProgress_PozhaluystaPodozhdite = "Пожалуйста, подождите...";
inline constexpr std::string_view sException_VProtsesseRaboty =
    "В процессе работы программы обнаружена ошибка. Просьба сообщить о ней в службу поддержки.";
inline constexpr std::string_view sException_SkopiruyteIOtpravte =
    "Пожалуйста, скопируйте и отправьте сообщение:";
inline constexpr std::string_view sException_SluzhbaPodderzhki = "Служба поддержки";
inline constexpr std::string_view sAbout_SaytProgrammy = "Сайт программы";
inline constexpr std::string_view sAbout_TekhnicheskayaPodderzhka = "Техническая поддержка";
inline constexpr std::string_view sAbout_Caption = "О программе";
inline constexpr std::string_view sAbout_VersionPrefix = "Версия ";
inline constexpr std::string_view sAbout_RightsHolder = "© Zel Software";
inline constexpr std::string_view sAbout_Description =
    "Программа для создания слайд-шоу из фото, видео и музыки.";
inline constexpr std::string_view sAbout_Features[5] = {
    "- переходы и эффекты анимации", "- анимированный текст и 3D-текст", "- обрезка музыки и видео",
    "- готовые шаблоны слайд-шоу", "- сохранение видео и DVD"};

// Hint windows: tell the user something once.
inline constexpr std::string_view sHint_NePokazyvatSoobshchenie = "Не показывать это сообщение";
inline constexpr std::string_view sHint_Zakryt = "Закрыть";
inline constexpr std::string_view sHint3d_DobavlenieSloya = "Добавление слоя";
inline constexpr std::string_view sHint3d_ObratiteVnimanie = "Пожалуйста, обратите внимание!";
inline constexpr std::string_view sHint3d_NeRekomenduetsya =
    "Не рекомендуется пересекать слои 3D-текста друг с другом. \nИзбегайте наложения текстовых "
    "слоёв.";
inline constexpr std::string_view sHintCut_ObrezkaVideo = "Обрезка видео";
inline constexpr std::string_view sHintCut_DlitelnostSlaydaBolshe =
    "Длительность слайда больше видео";
inline constexpr std::string_view sHintCut_TekushchayaDlitelnost =
    "Текущая длительность видео меньше длительности слайда.\nПосле проигрывания видео будет "
    "показываться стоп-кадр.";
inline constexpr std::string_view sHintCut_UstanovitVremya =
    "Установить время слайда, равное длительности видео?";
inline constexpr std::string_view sHintCut_UstanovitNovuyu = "Установить новую длительность";
inline constexpr std::string_view sHintCut_NeMenyat = "Не менять длительность";
inline constexpr std::string_view sHintTime_NastroykiSlaydShou = "Настройки слайд-шоу";
inline constexpr std::string_view sHintTime_PrimenitNovoeVremya =
    "Применить новое время ко всем слайдам или только к вновь добавляемым?";
inline constexpr std::string_view sHintTime_PrimenitKoVsem = "Применить ко всем";
inline constexpr std::string_view sHintTime_PrimenyatTolkoKNovym = "Применять только к новым";
inline constexpr std::string_view sHintTime_ZapomnitVybor = "Запомнить выбор";
inline constexpr std::string_view sHintMusic_Muzyka = "Музыка";
inline constexpr std::string_view sHintMusic_ObrezkaMuzyki = "Обрезка музыки";
inline constexpr std::string_view sHintMusic_ChtobyObrezat =
    "Чтобы обрезать музыкальные файлы, нажмите\nна иконку \"Ножницы\" (справа от времени "
    "звучания)";
inline constexpr std::string_view sHintGlow_RezhimSvecheniya = "Режим свечения";
inline constexpr std::string_view sHintGlow_KakRabotaet = "Как работает режим свечения?";
inline constexpr std::string_view sHintGlow_SvechenieEtoAnalog =
    "Свечение - это аналог режимов наложения Add, Screen и Overlay в фоторедакторах.\nКак "
    "правило, эта функция используется при наложении бликов и засветок поверх других слоев с "
    "фото.";
inline constexpr std::string_view sHintGlow_TakzheEstNabor =
    "Также в Калварис PRO уже есть набор готовых эффектов:";
inline constexpr std::string_view sHintGlow_Posmotret = "Посмотреть...";

// Transitions, show templates and screen savers.
inline constexpr std::string_view sTransitions_PerekhodBylIzmenenSokhranit =
    "Переход был изменен. Сохранить изменения?";
inline constexpr std::string_view sTransitions_VyDeystvitelnoKhotiteUdalit =
    "Вы действительно хотите удалить данный переход из коллекции?";
inline constexpr std::string_view sTransitions_PosleUdaleniyaPerekhodBudet =
    "После удаления переход будет некорректно отображаться в ранее сохраненных проектах.";
inline constexpr std::string_view sTransitions_NeUdalosNaytiKomponenty =
    "Не удалось найти компоненты программы Калварис PRO.\nПопробуйте переустановить программу.";
inline constexpr std::string_view sTransitions_NeUdalosNaytiFayl =
    "Не удалось найти файл перехода.";
inline constexpr std::string_view sTransitions_NevozmozhnoSokhranitKakShablon =
    "Невозможно сохранить как шаблон слайд-шоу, не хватает слайдов со слоями, на которых можно "
    "заменить фото JPG или JPEG.";
inline constexpr std::string_view sTransitions_NedostatochnoSlaydovDlyaSokhraneniya =
    "Недостаточно слайдов для сохранения шаблона.";
inline constexpr std::string_view sTransitions_RekomenduemDobavitDFoto =
    "Рекомендуем добавить %d фото";
inline constexpr std::string_view sTransitions_RekomenduemDobavitEshcheD =
    "Рекомендуем добавить еще %d фото";
inline constexpr std::string_view sTransitions_DobavlenoDFotoRekomendovano =
    "Добавлено %d фото (рекомендовано %d)";
inline constexpr std::string_view sTransitions_Kopiya = " - копия";
inline constexpr std::string_view sTransitions_Dublirovat = "Дублировать";
inline constexpr std::string_view sTransitions_Dublirovat2 = "Дублировать";
inline constexpr std::string_view sTransitions_Pusto = "(пусто)";
inline constexpr std::string_view sTransitions_PokazatEskizy = "Показать эскизы";
inline constexpr std::string_view sTransitions_SkrytEskizy = "Скрыть эскизы";
inline constexpr std::string_view sTransitions_Universalnye = "Универсальные";
inline constexpr std::string_view sTransitions_UdalitVybrannyyShablonSlayd =
    "Удалить выбранный шаблон слайд-шоу?";

// Texts that are only described, not quoted, by the windows that show them.
inline constexpr std::string_view sVmQuality_WebStandard =
    "Стандартный размер, около 720 Кбит/с. Не подходит для просмотра на весь экран.";
inline constexpr std::string_view sVmQuality_WebSite =
    "Стандартный размер для сайтов, около 1 Мбит/с. Не подходит для просмотра на весь экран.";
inline constexpr std::string_view sVmQuality_WebHigh =
    "Высокое качество, около 1.5 Мбит/с. Подходит для просмотра на весь экран.";
inline constexpr std::string_view sVmQuality_WebHD720 =
    "HD 720p, около 3 Мбит/с. Хорошо смотрится на весь экран.";
inline constexpr std::string_view sVmQuality_WebFullHD =
    "Full HD 1080p, около 4 Мбит/с. Отлично смотрится на весь экран.";
inline constexpr std::string_view sVmQuality_FullHDInfo =
    "Видео высокой четкости 1920x1080.\nДля больших экранов и телевизоров Full HD.";
inline constexpr std::string_view sVmQuality_HDReadyInfo =
    "Видео высокой четкости 1280x720.\nДля экранов и телевизоров HD Ready.";
inline constexpr std::string_view sVmQuality_DivXInfo =
    "Кодек DivX.\nПодходит для большинства DVD-плееров.";
inline constexpr std::string_view sVmQuality_XviDInfo =
    "Кодек XviD.\nСовместим с большинством плееров и программ.";
inline constexpr std::string_view sVmQuality_H264Info =
    "Кодек H.264.\nЛучшее качество при малом размере файла.";
inline constexpr std::string_view sVmButtons_BlackBarsAdvice =
    "Чтобы избежать черных полос, выберите размер кадра с пропорциями проекта или растяните "
    "слайды на всю ширину.";
inline constexpr std::string_view sMsg_TemplateNameRule =
    "Имя шаблона не должно содержать следующих знаков:\n\\ / : * ? \" < > |";
inline constexpr std::string_view sTransitions_ShowTemplateSaved =
    "Шаблон слайд-шоу сохранен в категорию \"Пользовательские\".";
inline constexpr std::string_view sTransitions_OwnScreenSaversHint =
    "Свои заставки можно создать кнопкой \"Создать\" внизу окна.";
inline constexpr std::string_view sNewProjectName = "Проект 1";

// Pages of the maker's web sites.
inline constexpr std::string_view sSiteHost = "https://www.kalvaris.example";
inline constexpr std::string_view sNewsHost = "https://www.zelsoftware.example";
inline constexpr std::string_view sClubHost = "https://club.kalvaris.example";
inline constexpr std::string_view sSurveyHost = "https://survey.kalvaris.example";
inline constexpr std::string_view sCampaign = "?utm_source=program&utm_medium=kalvaris";
inline constexpr std::string_view sCampaignTemplates = "?utm_source=program&utm_medium=templates";
inline constexpr std::string_view sUrlHome = "/";
inline constexpr std::string_view sUrlSupport = "/support.php";
inline constexpr std::string_view sUrlUpdate = "/update.php";
inline constexpr std::string_view sUrlEditing = "/editing.php";
inline constexpr std::string_view sUrlTutorial = "/tutorial.php";
inline constexpr std::string_view sUrlCodecs = "/codecs.php";
inline constexpr std::string_view sUrlUpdatesText = "/updates.txt";
inline constexpr std::string_view sUrlDownload = "/download.php";
inline constexpr std::string_view sUrlDownload2 = "/download2.php";
inline constexpr std::string_view sUrlWelcome = "/welcome.php";
inline constexpr std::string_view sUrlCamera = "/camera.php";
inline constexpr std::string_view sUrlDvdFolders = "/dvd-folders.php";
inline constexpr std::string_view sUrlDvdIso = "/dvd-iso.php";
inline constexpr std::string_view sUrlThanks = "/thanks.php";
inline constexpr std::string_view sUrlFreeBook = "/free-book.php";
inline constexpr std::string_view sUrlNewFeatures = "/new-features.php";
inline constexpr std::string_view sUrlEffectsSlide = "/effects-slide.php";
inline constexpr std::string_view sUrlEffectsGlow = "/effects-glow.php";
inline constexpr std::string_view sUrlDataTemplate = "/data-template.txt";
inline constexpr std::string_view sUrlNewTemplates = "/new-templates.php";
inline constexpr std::string_view sUrlCropPhotosVideo = "/crop-photos-video.php";
inline constexpr std::string_view sUrlFiltersPhotosVideo = "/filters-photos-video.php";
inline constexpr std::string_view sUrlMaster = "/master-kalvaris-pro.php";
inline constexpr std::string_view sUrlVideoAnimationText = "/video-animation-text.php";
inline constexpr std::string_view sUrlPremiumTemplates = "/premium-templates.php";
inline constexpr std::string_view sUrlWelcomeTransitions = "/welcome-transitions.php";
inline constexpr std::string_view sUrlCreateTransitions = "/create-transitions.php";
inline constexpr std::string_view sUrlCreateTransitionsLp = "/create-transitions-lp.php";
inline constexpr std::string_view sUrlThanksTransitions = "/thanks-transitions.php";
inline constexpr std::string_view sUrlAddVk = "/add-vk.php";
inline constexpr std::string_view sUrlAddOk = "/add-ok.php";
inline constexpr std::string_view sUrlAddYoutube = "/add-youtube.php";
inline constexpr std::string_view sUrlSaveShowTemplate = "/kak-sohranit-shablon-slideshow.php";
inline constexpr std::string_view sUrlNewsData = "/news/news.dat";
inline constexpr std::string_view sUrlNewsPicture = "/news/news.png";
inline constexpr std::string_view sUrlClubRegister = "/register/";
inline constexpr std::string_view sUrlSurveyUninstall = "/forms/uninstall";
inline constexpr std::string_view sUrlSurveyReview = "/forms/review";

// A page of the product site as a full address: host, path and, when asked, the campaign.
std::string SiteUrl(std::string_view path, bool withCampaign = false);
// The two addresses of the new-templates page, which differ only in their campaign.
std::string NewTemplatesUrl(bool fromTemplatesPage);
// The welcome page; the main window may add its own campaign parameters once at start.
const std::string &WelcomeUrl();
void AppendWelcomeUrlParameters(std::string_view parameters);

// The eight public and personal folders, in the order the folder browser lists them; a folder
// the desktop does not know stays empty.
struct TShellFolders {
    std::string CommonVideo, CommonDocuments, CommonPictures, CommonMusic;
    std::string MyVideo, Personal, MyPictures, MyMusic;
};
TShellFolders ReadShellFolders();

// The logo designer and its one-time notice.
inline constexpr std::string_view sWatermark_Caption = "Логотип и текст";
inline constexpr std::string_view sWatermark_Title = "Логотип и текст на финальном видео";
inline constexpr std::string_view sWatermark_AddLogo = "Добавить логотип";
inline constexpr std::string_view sWatermark_AddText = "Добавить текст";
inline constexpr std::string_view sWatermark_DeleteLayer = "Удалить слой";
inline constexpr std::string_view sWatermark_Empty = "(добавьте или выделите слой)";
inline constexpr std::string_view sWatermark_Opacity = "Прозрачность:";
inline constexpr std::string_view sWatermark_Angle = "Угол поворота:";
inline constexpr std::string_view sWatermark_Shadow = "Показывать тень";
inline constexpr std::string_view sWatermark_Proportions = "Сохранять пропорции";
inline constexpr std::string_view sWatermark_Bold = "Ж";
inline constexpr std::string_view sWatermark_Italic = "К";
inline constexpr std::string_view sWatermark_ChooseColor = "Выбрать цвет";
inline constexpr std::string_view sWatermark_Save = "Сохранить";
inline constexpr std::string_view sWatermark_Cancel = "Отмена";
inline constexpr std::string_view sFirstWatermark_Caption = "Сохранение логотипа";
inline constexpr std::string_view sFirstWatermark_Title = "Обратите внимание!";
inline constexpr std::string_view sFirstWatermark_Text =
    "Логотип и текст отображаются только на итоговом\n"
    "видеофайле и не видны во время работы в программе.";
inline constexpr std::string_view sFirstWatermark_Continue = "Продолжить";

// File-dialog filters of the main window, in the "name|pattern|name|pattern" form.
std::string MusicOpenFilter();
std::string SaveImageFilter();

} // namespace ZelLocalization
