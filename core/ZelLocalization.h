/*
 * Holds the built-in wording of windows, messages and buttons as compile-time string views, so a
 * caller reads a text directly, with nothing to load first. A few functions compose longer texts
 * from such pieces: web addresses are joined from host, path and campaign, and file-dialog filters
 * from type names and their patterns. The welcome address is the one piece of state that changes
 * at run time: it is built on first use, may be extended afterwards, and is then seen in its
 * extended form by later readers.
 */
#pragma once
// The user-interface texts of both programs, with their built-in Russian wording. There is one
// language: nothing replaces these texts at run time. Texts with "%d" or "%s" are format strings.
// Multi-line texts use "\n" between their lines.

#include <string>
#include <string_view>

namespace ZelLocalization {

// Program identity.
inline constexpr std::string_view sProductTitle = "Калварис PRO";
// A text, not a number: compared as text, "9.0" sorts after "11.0", so putting versions in order
// needs their parts parsed first.
inline constexpr std::string_view sVersion = "11.0";

// Project messages.
inline constexpr std::string_view sMsg_ProektBylIzmenenSokhranit =
    "Проект был изменен. Сохранить изменения?";
// The compiler joins the adjacent literals with nothing between them, so the space before the
// first closing quote is what keeps the two words apart. The same goes for the other texts split
// over several lines.
inline constexpr std::string_view sMsg_DannayaFunktsiyaPozvolyaetSinkhronizirovat =
    "Данная функция позволяет синхронизировать Ваше слайд-шоу с музыкой. В результате длительность "
    "каждого слайда будет выставлена в соответствии с продолжительностью музыки.";
inline constexpr std::string_view sMsg_Prodolzhit = "Продолжить?";

// Time line.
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
// Begins with a space so that it can follow a number directly: "5" and this text give "5 сек.".
inline constexpr std::string_view sTimeLine_Sek = " сек.";

// Text layers, collage cells and image file types.
inline constexpr std::string_view sTextLayer_Tekst = "ТЕКСТ";
// SaveImageFilter opens its entries with these three names and adds the patterns and "|" marks
// itself. A "|" inside a name would split its entry and shift every name and pattern after it.
inline constexpr std::string_view sTextLayer_FaylyJpeg = "Файлы JPEG";
inline constexpr std::string_view sTextLayer_FaylyPng = "Файлы PNG";
inline constexpr std::string_view sTextLayer_FaylyBmp = "Файлы BMP";

// Layer limits.
inline constexpr std::string_view sLimits_UdalitVseLogotipyI = "Удалить все логотипы и текст?";

// Colour dialog.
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

// Message box titles and buttons.
inline constexpr std::string_view sMsgTitleWarning = "Предупреждение";
inline constexpr std::string_view sMsgTitleError = "Ошибка";
inline constexpr std::string_view sMsgTitleInformation = "Информация";
inline constexpr std::string_view sMsgTitleConfirmation = "Вопрос";
inline constexpr std::string_view sMsgButtonYes = "Да";
inline constexpr std::string_view sMsgButtonNo = "Нет";
// Same wording as sColorOK but a separate constant, so changing one leaves the other as it is. The
// same holds for sMsgButtonCancel and sWatermark_Cancel, and for sMsgButtonClose and sHint_Zakryt.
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
// Ends with a space so that sVersion can follow directly: "Версия 11.0".
inline constexpr std::string_view sAbout_VersionPrefix = "Версия ";
inline constexpr std::string_view sAbout_RightsHolder = "© Zel Software";
inline constexpr std::string_view sAbout_Description =
    "Программа для создания слайд-шоу из фото, видео и музыки.";
// The size must match the list by hand: a sixth entry does not compile until the 5 is raised,
// while a removed one leaves an empty view at the end that a loop over the array still visits.
inline constexpr std::string_view sAbout_Features[5] = {
    "- переходы и эффекты анимации", "- анимированный текст и 3D-текст", "- обрезка музыки и видео",
    "- готовые шаблоны слайд-шоу", "- сохранение видео и DVD"};

// Hint windows: tell the user something once.
inline constexpr std::string_view sHint_NePokazyvatSoobshchenie = "Не показывать это сообщение";
inline constexpr std::string_view sHint_Zakryt = "Закрыть";
inline constexpr std::string_view sHint3d_DobavlenieSloya = "Добавление слоя";
inline constexpr std::string_view sHint3d_ObratiteVnimanie = "Пожалуйста, обратите внимание!";
// The "\n" is the line break the user sees; the split between the two literals is not one.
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
// No space is needed between "нажмите" and "на", because the "\n" already parts them. The inner
// quotation marks are escaped to stay in the text.
inline constexpr std::string_view sHintMusic_ChtobyObrezat =
    "Чтобы обрезать музыкальные файлы, нажмите\nна иконку \"Ножницы\" (справа от времени "
    "звучания)";
inline constexpr std::string_view sHintGlow_RezhimSvecheniya = "Режим свечения";
inline constexpr std::string_view sHintGlow_KakRabotaet = "Как работает режим свечения?";
inline constexpr std::string_view sHintGlow_SvechenieEtoAnalog =
    "Свечение - это аналог режимов наложения Add, Screen и Overlay в фоторедакторах.\nКак "
    "правило, эта функция используется при наложении бликов и засветок поверх других слоев с "
    "фото.";
// The product name is written out here and not taken from sProductTitle, so a new title has to be
// changed in both places.
inline constexpr std::string_view sHintGlow_TakzheEstNabor =
    "Также в Калварис PRO уже есть набор готовых эффектов:";
inline constexpr std::string_view sHintGlow_Posmotret = "Посмотреть...";

// Pages of the maker's web sites.
inline constexpr std::string_view sSiteHost = "https://www.kalvaris.example";
// Starts the query part with "?", so it can follow only a path that has no query yet. Anything
// added behind it must begin with "&".
inline constexpr std::string_view sCampaign = "?utm_source=program&utm_medium=kalvaris";
// Takes the place of sCampaign and is not added to it: NewTemplatesUrl picks one of the two, since
// a second "?" would not start a new query.
inline constexpr std::string_view sCampaignTemplates = "?utm_source=program&utm_medium=templates";
// The paths begin with "/" because sSiteHost ends without one. SiteUrl joins the pieces as they
// are, so a path without its slash would run into the host name.
inline constexpr std::string_view sUrlHome = "/";
inline constexpr std::string_view sUrlSupport = "/support.php";
inline constexpr std::string_view sUrlWelcome = "/welcome.php";
inline constexpr std::string_view sUrlNewTemplates = "/new-templates.php";

// A page of the product site as a full address: host, path and, when asked, the campaign.
std::string SiteUrl(std::string_view path, bool withCampaign = false);
// The two addresses of the new-templates page, which differ only in their campaign.
std::string NewTemplatesUrl(bool fromTemplatesPage);
// The welcome page; the main window may add its own campaign parameters once at start.
const std::string &WelcomeUrl();
// Appends to the one stored welcome address without adding a separator. That address already
// carries sCampaign, so the parameters should come as "&name=value". Calls add up: the same text
// passed twice appears twice. A reference from WelcomeUrl() shows the longer text, a copy taken
// earlier does not. Nothing locks the string, so it should be extended before other threads read
// it.
void AppendWelcomeUrlParameters(std::string_view parameters);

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
// The button letters follow the Russian words: "Ж" for "жирный" (bold), "К" for "курсив" (italic).
inline constexpr std::string_view sWatermark_Bold = "Ж";
inline constexpr std::string_view sWatermark_Italic = "К";
inline constexpr std::string_view sWatermark_ChooseColor = "Выбрать цвет";
inline constexpr std::string_view sWatermark_Save = "Сохранить";
inline constexpr std::string_view sWatermark_Cancel = "Отмена";
inline constexpr std::string_view sFirstWatermark_Caption = "Сохранение логотипа";
inline constexpr std::string_view sFirstWatermark_Title = "Обратите внимание!";
// Here the line break is set by hand with "\n" to balance the two lines, so a reworded text needs
// its break placed anew.
inline constexpr std::string_view sFirstWatermark_Text =
    "Логотип и текст отображаются только на итоговом\n"
    "видеофайле и не видны во время работы в программе.";
inline constexpr std::string_view sFirstWatermark_Continue = "Продолжить";

// File-dialog filters of the main window, in the "name|pattern|name|pattern" form.
std::string MusicOpenFilter();
// Gives three name and pattern pairs in the order JPEG, PNG, BMP. The JPEG pair reads "Файлы JPEG
// (*.jpg;*.jpeg)|*.jpg;*.jpeg": the part in brackets is shown to the user, the part after "|" does
// the matching, and both must be changed together. A filter index kept by a caller depends on this
// order.
std::string SaveImageFilter();

} // namespace ZelLocalization
