/*
 * Holds the Russian interface texts of the update check, the news, the review request and the free
 * book offer as compile-time constants. They are inline, so source files can share this header
 * without a separate definition, and nothing here runs or keeps state.
 */
#pragma once
// The texts of the online and informational windows.

namespace OnlineStrings {

inline constexpr const char *sUpdateCaption = "Обновление";
// This text stands for the time before an answer; the next three are its possible outcomes:
// failed, up to date, or a new version to download.
inline constexpr const char *sUpdateChecking = "Проверка наличия обновлений...";
inline constexpr const char *sUpdateFailed = "Не удалось проверить обновления...";
inline constexpr const char *sUpdateLatest = "Вы используете самую последнюю версию.";
inline constexpr const char *sUpdateAvailable = "Доступна новая версия для скачивания...";
inline constexpr const char *sUpdateDownload = "Скачать обновление";
inline constexpr const char *sUpdateLater = "Напомнить позже";
inline constexpr const char *sCancel = "Отмена";
inline constexpr const char *sClose = "Закрыть";

inline constexpr const char *sNewsCaption = "Новости Zel Software";
inline constexpr const char *sNewsFollow = "Следить за новыми продуктами и акциями";

inline constexpr const char *sReviewCaption = "Оставьте ваш отзыв о программе";
inline constexpr const char *sReviewTitle = "Вам нравится Калварис PRO?";
// Adjacent literals join with nothing between them, so the blank before the closing quote keeps
// "оставив" and "свой" apart.
inline constexpr const char *sReviewSubTitle = "Помогите нам сделать программу ещё лучше, оставив "
                                               "свой отзыв или предложив новые функции.";
inline constexpr const char *sReviewAdd = "Добавить отзыв";
inline constexpr const char *sReviewSuggest = "Предложить новую функцию";
inline constexpr const char *sReviewNoShow = "Не показывать это окно";

inline constexpr const char *sBookCaption = "Бесплатная книга о слайд-шоу";
inline constexpr const char *sBookSubTitle =
    "Скачайте бесплатно нашу электронную книгу «Слайд-шоу шаг за шагом»: простые приёмы, с "
    "которыми фильм из фотографий смотрится на одном дыхании.";
inline constexpr const char *sBookTitle = "Хотите узнать новые приёмы создания слайд-шоу?";
inline constexpr const char *sBookContent = "Содержание книги";
// The size is fixed at seven: an eighth text would not compile, while removing one without
// lowering the size leaves a null pointer at the end.
inline constexpr const char *sBookContents[7] = {
    "▪ Как отобрать фотографии и выстроить сюжет",
    "▪ Переходы, которые не утомляют зрителя",
    "▪ Музыка и ритм смены слайдов",
    "▪ Надписи и титры, которые легко читать",
    "▪ Движение и анимация фотографий",
    "▪ Коллажи и заставки для начала и конца",
    "▪ Сохранение видео для телефона, сайта и DVD",
};
inline constexpr const char *sBookGet = "Получить книгу сейчас";

} // namespace OnlineStrings
