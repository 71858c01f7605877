#pragma once
// The header labels that stand in for the tabs of the inner pages: four over the add page
// ("ФОТО И ВИДЕО", "КОЛЛАЖИ", "ТИТРЫ", "ЗАСТАВКИ") and two over the music page. They share the
// page control's width, light the active sheet's label and bring a sheet forward on a click.
//
// User-interface thread only.

class TMainForm;

// Hides the add page's own tabs and puts the four labels over its sheets; once, after the add
// page has its sheets.
void BindAddPageHeaders(TMainForm &Form);
// The music page's two labels: their captions and clicks; once.
void BindMusicHeaders(TMainForm &Form);
// Lays both header rows out for the page control's width and the active sheets; on page changes
// and resizes.
void UpdateSubPageControl(TMainForm &Form);
