#include "platform/printengine/print_document.h"

#include <algorithm>
#include <climits>

#include "platform/printengine/text_flags.h"

namespace {

// Splits a text into its paragraphs at line breaks ("\n", "\r\n" or "\r").
std::vector<std::string_view> SplitParagraphs(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            out.push_back(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    out.push_back(text.substr(start));
    return out;
}

// Breaks a paragraph into lines no wider than the room, at blanks; a word wider than the room stands
// alone on its line.
void WrapParagraph(std::string_view paragraph, int room, const IFontMetrics& metrics, const SFontSpec& font,
                   std::vector<std::string>& lines) {
    if (room <= 0 || metrics.TextWidth(font, paragraph) <= room) {
        lines.emplace_back(paragraph);
        return;
    }
    std::string line;
    size_t pos = 0;
    while (pos <= paragraph.size()) {
        size_t end = paragraph.find(' ', pos);
        if (end == std::string_view::npos) end = paragraph.size();
        const std::string_view word = paragraph.substr(pos, end - pos);
        std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
        if (!line.empty() && metrics.TextWidth(font, candidate) > room) {
            lines.push_back(std::move(line));
            line = std::string(word);
        } else {
            line = std::move(candidate);
        }
        pos = end + 1;
    }
    lines.push_back(std::move(line));
}

}  // namespace

CPrintDocument::CPrintDocument(std::shared_ptr<IFontMetrics> metrics)
    : m_metrics(
          std::make_shared<CRememberedFontMetrics>(metrics ? std::move(metrics) : MakeQtFontMetrics())) {
    m_margins = {100, 100, m_printerSetup.PageWidth() - 100, m_printerSetup.PageHeight() - 100};
    m_last = {m_margins.left, m_margins.top, m_margins.left, m_margins.top};
    m_output = {0, 0, m_printerSetup.PageWidth(), m_printerSetup.PageHeight()};
}

CPrintDocument::~CPrintDocument() = default;

// ---------------------------------------------------------------------------------------------------
// positions

int CPrintDocument::GetPosition(int code) const {
    switch (code) {
    case kPosLastLeft:
        return m_last.left;
    case kPosLastRight:
        return m_last.right;
    case kPosLastTop:
        return m_last.top;
    case kPosLastBottom:
        return m_last.bottom;
    case kPosMarginLeft:
        return m_margins.left;
    case kPosMarginRight:
        return m_margins.right;
    case kPosMarginTop:
        return m_margins.top;
    case kPosMarginBottom:
        return m_margins.bottom;
    case kPosLastWidth:
        return m_last.Width();
    case kPosLastHeight:
        return m_last.Height();
    default:
        return code;
    }
}

bool CPrintDocument::SetPosition(int code, int value) {
    switch (code) {
    case kPosLastLeft:
        m_last.left = value;
        return true;
    case kPosLastRight:
        m_last.right = value;
        return true;
    case kPosLastTop:
        m_last.top = value;
        return true;
    case kPosLastBottom:
        m_last.bottom = value;
        return true;
    case kPosMarginLeft:
        m_margins.left = value;
        return true;
    case kPosMarginRight:
        m_margins.right = value;
        return true;
    case kPosMarginTop:
        m_margins.top = value;
        return true;
    case kPosMarginBottom:
        m_margins.bottom = value;
        return true;
    case kPosLastWidth:
        m_last.right = m_last.left + value;
        return true;
    case kPosLastHeight:
        m_last.bottom = m_last.top + value;
        return true;
    default:
        return false;
    }
}

int CPrintDocument::Resolve(int value) const {
    switch (value) {
    case kPosLastLeft:
    case kPosLastRight:
    case kPosLastTop:
    case kPosLastBottom:
    case kPosMarginLeft:
    case kPosMarginRight:
    case kPosMarginTop:
    case kPosMarginBottom:
    case kPosLastWidth:
    case kPosLastHeight:
        return GetPosition(value);
    default:
        return value;
    }
}

// The far edge of a box: a position code, a free edge (kPosFree, left to the caller), a length when 0
// or less, else the coordinate itself.
int CPrintDocument::ResolveEnd(int value, int start) const {
    if (value == kPosFree) return kPosFree;
    const int resolved = Resolve(value);
    if (resolved != value) return resolved;
    if (value <= 0) return start - value;
    return value;
}

// ---------------------------------------------------------------------------------------------------
// pages and settings

SPrintPage& CPrintDocument::CurrentPage() {
    if (m_pages.empty()) StartPage();
    return m_pages[static_cast<size_t>(m_current)];
}

void CPrintDocument::StartPage() {
    if (!m_pages.empty()) return;
    NewPage();
}

void CPrintDocument::NewPage() {
    SPrintPage page;
    page.width = m_printerSetup.PageWidth();
    page.height = m_printerSetup.PageHeight();
    m_pages.push_back(std::move(page));
    m_current = static_cast<int>(m_pages.size()) - 1;
    m_last = {m_margins.left, m_margins.top, m_margins.left, m_margins.top};
}

void CPrintDocument::SetOutputRectangle(int x1, int y1, int x2, int y2) { m_output = {x1, y1, x2, y2}; }

bool CPrintDocument::SelectPage(int n) {
    if (n < 1 || n > GetPageCount()) return false;
    m_current = n - 1;
    return true;
}

void CPrintDocument::SetPageDescription(const std::string& text) { CurrentPage().description = text; }

int CPrintDocument::GetPageWidth() const {
    return m_pages.empty() ? m_printerSetup.PageWidth() : m_pages[static_cast<size_t>(m_current)].width;
}

int CPrintDocument::GetPageHeight() const {
    return m_pages.empty() ? m_printerSetup.PageHeight() : m_pages[static_cast<size_t>(m_current)].height;
}

void CPrintDocument::SaveSettings(int number) { m_saved[number] = m_settings; }

bool CPrintDocument::RestoreSettings(int number) {
    const auto it = m_saved.find(number);
    if (it == m_saved.end()) return false;
    m_settings = it->second;
    return true;
}

void CPrintDocument::DiscardSettings(int number) { m_saved.erase(number); }

void CPrintDocument::SetPenWidth(int width) { m_settings.pen.width = std::clamp(width, 0, 10000); }

void CPrintDocument::SetPenStyle(int style) { m_settings.pen.style = std::clamp(style, 0, 7); }

void CPrintDocument::SetPenColour(uint32_t rgb) { m_settings.pen.colour = rgb & 0xFFFFFF; }

void CPrintDocument::SetFont(const std::string& family, int points) {
    m_settings.font.family = family.empty() ? std::string("Arial") : family;
    SetFontSize(points);
}

void CPrintDocument::SetFontSize(int points) { m_settings.font.points = std::clamp(points, 1, 1000); }

bool CPrintDocument::ReadPrinterSetup(const std::vector<uint8_t>& bytes) {
    const std::optional<SPrinterSetup> setup = DecodePrinterSetup(bytes);
    if (!setup) return false;
    m_printerSetup = *setup;
    return true;
}

SPageItem& CPrintDocument::AddItem(EPageItemKind kind) {
    SPrintPage& page = CurrentPage();
    SPageItem& item = page.items.emplace_back();
    item.kind = kind;
    item.pen = m_settings.pen;
    item.fill = m_settings.fill;
    item.tag = m_tag;
    return item;
}

// ---------------------------------------------------------------------------------------------------
// text

CPrintDocument::STextLayout CPrintDocument::LayoutText(const std::string& text, int wrapWidth) const {
    const SFlaggedText flagged = ParseTextFlags(text);
    const STextFlags& f = flagged.flags;
    STextLayout layout;
    layout.font = m_settings.font;
    layout.font.bold = f.bold.value_or(false);
    layout.font.italic = f.italic.value_or(false);
    layout.font.underline = f.underline.value_or(false);
    if (f.points) layout.font.points = *f.points;
    layout.colour = f.colour.value_or(0);
    // Without flags of its own a text takes the document's fill: an opaque fill covers what lies under
    // the text's box.
    layout.opaque = f.opaque.value_or(m_settings.fill.opaque);
    layout.background = f.background.value_or(m_settings.fill.colour);

    std::vector<std::string> lines;
    const int room = wrapWidth > 0 ? std::max(1, wrapWidth - 2 * kTextPadding) : 0;
    for (const std::string_view paragraph : SplitParagraphs(flagged.body)) {
        WrapParagraph(paragraph, room, *m_metrics, layout.font, lines);
    }
    const int lineHeight = m_metrics->LineHeight(layout.font);
    const int ascent = m_metrics->Ascent(layout.font);
    int widest = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        STextLine line;
        line.width = m_metrics->TextWidth(layout.font, lines[i]);
        line.baseline = static_cast<int>(i) * lineHeight + ascent;
        line.text = std::move(lines[i]);
        widest = std::max(widest, line.width);
        layout.lines.push_back(std::move(line));
    }
    layout.width = widest + 2 * kTextPadding;
    layout.height = static_cast<int>(layout.lines.size()) * lineHeight;
    // Alignment inside the box is settled once the box is known; the x here is the line's offset
    // inside a box of the text's own width.
    const ETextAlign align = f.align.value_or(ETextAlign::Left);
    for (STextLine& line : layout.lines) {
        const int spare = widest - line.width;
        line.x = kTextPadding + (align == ETextAlign::Centre  ? spare / 2
                                 : align == ETextAlign::Right ? spare
                                                              : 0);
    }
    return layout;
}

int CPrintDocument::PlaceText(ETextWrite mode, int x1, int y1, int x2, int y2, const std::string& text) {
    if (!m_pages.empty() || mode != ETextWrite::Measure) CurrentPage();
    int left = x1 == kPosFree ? m_margins.left : Resolve(x1);
    int top = y1 == kPosFree ? m_last.bottom : Resolve(y1);
    int right = kPosFree;
    int bottom = kPosFree;
    int wrap = 0;
    if (mode == ETextWrite::Text || (mode == ETextWrite::Measure && x2 == kPosFree && y2 == kPosFree)) {
        if (mode == ETextWrite::Text && left < m_margins.right) wrap = m_margins.right - left;
    } else {
        right = ResolveEnd(x2, left);
        bottom = ResolveEnd(y2, top);
        if (right != kPosFree) wrap = right - left;
    }
    STextLayout layout = LayoutText(text, wrap);
    if (right == kPosFree) right = left + layout.width;
    if (bottom == kPosFree) bottom = top + layout.height;
    SPageRect rect{left, top, right, bottom};

    if (mode == ETextWrite::Measure) {
        SetLast(rect);
        return rect.bottom;
    }
    if (m_autoPageBreak && rect.bottom > m_margins.bottom && rect.top > m_margins.top) {
        NewPage();
        const int dy = m_margins.top - rect.top;
        rect.top += dy;
        rect.bottom += dy;
    }

    const int boxWidth = rect.Width();
    const int textWidth = layout.width;
    const ETextAlign align = ParseTextFlags(text).flags.align.value_or(ETextAlign::Left);
    const int shift = align == ETextAlign::Centre  ? (boxWidth - textWidth) / 2
                      : align == ETextAlign::Right ? boxWidth - textWidth
                                                   : 0;
    const int down = mode == ETextWrite::Cell ? std::max(0, (rect.Height() - layout.height) / 2) : 0;

    if (mode == ETextWrite::Cell && (layout.opaque || m_settings.boxOption == 1)) {
        SPageItem& box = AddItem(EPageItemKind::Box);
        box.rect = rect;
        box.fill = {layout.opaque, layout.background};
        box.framed = m_settings.boxOption == 1;
    } else if (layout.opaque) {
        SPageItem& box = AddItem(EPageItemKind::Box);
        box.rect = rect;
        box.fill = {true, layout.background};
    }
    SPageItem& item = AddItem(EPageItemKind::Text);
    item.rect = rect;
    item.font = layout.font;
    item.textColour = layout.colour;
    item.angle = m_settings.textAngle;
    item.lines = std::move(layout.lines);
    for (STextLine& line : item.lines) {
        line.x += rect.left + shift;
        line.baseline += rect.top + down;
    }
    SetLast(rect);
    return rect.bottom;
}

int CPrintDocument::WriteText(int x, int y, const std::string& text) {
    return PlaceText(ETextWrite::Text, x, y, kPosFree, kPosFree, text);
}

int CPrintDocument::WriteTextBox(int x1, int y1, int x2, int y2, const std::string& text) {
    return PlaceText(ETextWrite::Box, x1, y1, x2, y2, text);
}

int CPrintDocument::WriteCellBox(int x1, int y1, int x2, int y2, const std::string& text) {
    return PlaceText(ETextWrite::Cell, x1, y1, x2, y2, text);
}

int CPrintDocument::MeasureText(int x, int y, const std::string& text) {
    return PlaceText(ETextWrite::Measure, x, y, kPosFree, kPosFree, text);
}

int CPrintDocument::MeasureTextBox(int x1, int y1, int x2, int y2, const std::string& text) {
    // A free box measures like a text; a box with a right edge wraps inside it.
    if (x2 == kPosFree && y2 == kPosFree) return MeasureText(x1, y1, text);
    const int left = x1 == kPosFree ? m_margins.left : Resolve(x1);
    const int top = y1 == kPosFree ? m_last.bottom : Resolve(y1);
    const int right = ResolveEnd(x2, left);
    const int bottomGiven = ResolveEnd(y2, top);
    const STextLayout layout = LayoutText(text, right == kPosFree ? 0 : right - left);
    SetLast({left, top, right == kPosFree ? left + layout.width : right,
             bottomGiven == kPosFree ? top + layout.height : bottomGiven});
    return m_last.bottom;
}

// ---------------------------------------------------------------------------------------------------
// drawing

void CPrintDocument::DrawLine(int x1, int y1, int x2, int y2) {
    SPageItem& item = AddItem(EPageItemKind::Line);
    item.points = {{Resolve(x1), Resolve(y1)}, {Resolve(x2), Resolve(y2)}};
}

int CPrintDocument::BeginPolyline(int reserve) {
    SPageItem& item = AddItem(EPageItemKind::Polyline);
    item.points.reserve(static_cast<size_t>(std::clamp(reserve, 0, 1 << 16)));
    m_polylines.emplace_back(m_current, CurrentPage().items.size() - 1);
    return static_cast<int>(m_polylines.size());
}

bool CPrintDocument::AddPolylinePoint(int polyline, int x, int y) {
    if (polyline < 1 || static_cast<size_t>(polyline) > m_polylines.size()) return false;
    const auto [page, index] = m_polylines[static_cast<size_t>(polyline) - 1];
    m_pages[static_cast<size_t>(page)].items[index].points.push_back({x, y});
    return true;
}

void CPrintDocument::DrawPolyline(const SPagePoint* points, int count) {
    if (!points || count < 1) return;
    SPageItem& item = AddItem(EPageItemKind::Polyline);
    item.points.assign(points, points + count);
}

void CPrintDocument::DrawPicture(int x, int y, int x2, int y2, int pictureId) {
    const int left = x == kPosFree ? m_margins.left : Resolve(x);
    const int top = y == kPosFree ? m_last.bottom : Resolve(y);
    const SPagePicture* picture = FindPicture(pictureId);
    const int pw = picture && picture->widthPixels > 0 ? picture->widthPixels : 100;
    const int ph = picture && picture->heightPixels > 0 ? picture->heightPixels : 100;
    int right = ResolveEnd(x2, left);
    int bottom = ResolveEnd(y2, top);
    if (right == kPosFree && bottom == kPosFree) {
        right = left + pw;
        bottom = top + ph;
    } else if (bottom == kPosFree) {
        bottom = top + static_cast<int>(static_cast<int64_t>(right - left) * ph / pw);
    } else if (right == kPosFree) {
        right = left + static_cast<int>(static_cast<int64_t>(bottom - top) * pw / ph);
    }
    SPageItem& item = AddItem(EPageItemKind::Picture);
    item.rect = {left, top, right, bottom};
    item.pictureId = pictureId;
    SetLast(item.rect);
}

void CPrintDocument::SetPicture(int pictureId, SPagePicture picture) {
    m_pictures[pictureId] = std::move(picture);
}

const SPagePicture* CPrintDocument::FindPicture(int pictureId) const {
    const auto it = m_pictures.find(pictureId);
    return it == m_pictures.end() ? nullptr : &it->second;
}

void CPrintDocument::Replay(IPageBackend& backend) const {
    for (const SPrintPage& page : m_pages) ::ReplayPage(page, backend);
}

bool CPrintDocument::ReplayPage(int n, IPageBackend& backend) const {
    if (n < 1 || n > GetPageCount()) return false;
    ::ReplayPage(m_pages[static_cast<size_t>(n) - 1], backend);
    return true;
}
