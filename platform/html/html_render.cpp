/*
 * Lays out and paints a CHtmlDocument with litehtml through Qt. CHtmlRenderer serializes the
 * document's node tree to markup and parses it with CHtmlContainer as litehtml's callback sink. It
 * indexes the resulting elements by the serial in their hgid attribute and turns node states into
 * pseudo-classes before rendering at the view width. The container draws only while Paint has set
 * m_painter. Every query first calls Layout, which rebuilds only when the document's generation or
 * the view size has changed. When the document has popups, a second full build places them.
 */
#include "platform/html/html_render.h"

#include <litehtml/litehtml.h>

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <charconv>
#include <vector>

#include "platform/html/html_node.h"
#include "platform/html/html_picture.h"

namespace {

QColor ToQColor(const litehtml::web_color& c) { return QColor(c.red, c.green, c.blue, c.alpha); }

// Returns the decimal value of the hgid attribute. It returns 0 for a null element, a missing
// attribute or unparsable text, because from_chars leaves v untouched on failure. Callers treat 0
// as "no serial".
uint64_t SerialOf(const litehtml::element::ptr& el) {
    const char* id = el ? el->get_attr("hgid") : nullptr;
    if (!id) return 0;
    uint64_t v = 0;
    std::from_chars(id, id + std::strlen(id), v);
    return v;
}

struct SStatePseudo {
    uint32_t bit;
    const char* name;
};
// Build sets the pseudo-class for each bit that a node's state holds, so one node can carry
// several of them.
constexpr SStatePseudo kStatePseudo[] = {
    {HtmlStateChecked, "checked"},     {HtmlStateDisabled, "disabled"}, {HtmlStateFocus, "focus"},
    {HtmlStateActive, "active"},       {HtmlStateHover, "hover"},       {HtmlStateReadOnly, "read-only"},
    {HtmlStateCollapsed, "collapsed"},
};

}  // namespace

// The callbacks litehtml makes to measure, load and draw, together with the layout state the
// renderer keeps between builds. Font handles are 1-based indices into m_fonts.
class CHtmlContainer final : public litehtml::document_container {
public:
    explicit CHtmlContainer(CHtmlDocument& doc) : m_doc(doc) {}

    CHtmlDocument& m_doc;
    // This is non-null only during Paint, so every drawing callback returns early outside it.
    QPainter* m_painter = nullptr;
    // Build copies the renderer's view size here for get_client_rect and the media features.
    int m_width = 100, m_height = 100;
    std::string m_caption, m_cursor;
    struct SFont {
        QFont font;
        int ascent = 0;
    };
    // Build clears these before each parse. delete_font does nothing, so every handle stays valid
    // for the life of its document.
    std::vector<std::unique_ptr<SFont>> m_fonts;
    // Keyed by src. Failed fetches are cached as null images, so each source is requested only
    // once.
    std::map<std::string, QImage> m_images;
    // Counts the set_clip saves that del_clip has not yet restored, so Paint can unwind any left
    // over and del_clip never restores more than was saved.
    int m_clipDepth = 0;

    // Splits the CSS family list, strips quotes and maps generic names. For example, `"Arial",
    // sans-serif` becomes Arial, Liberation Sans. Size is clamped to 1..512 px and weight to
    // 100..900.
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        auto f = std::make_unique<SFont>();
        QStringList families;
        for (const QString& part : QString::fromUtf8(faceName ? faceName : "").split(',')) {
            QString name = part.trimmed();
            name.remove('"');
            name.remove('\'');
            if (name == "sans-serif" || name.isEmpty()) name = "Liberation Sans";
            if (name == "serif") name = "Liberation Serif";
            if (name == "monospace") name = "Liberation Mono";
            families << name;
        }
        if (families.isEmpty()) families << "Liberation Sans";
        f->font.setFamilies(families);
        f->font.setPixelSize(std::clamp(size, 1, 512));
        f->font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
        f->font.setItalic(italic == litehtml::fontStyleItalic);
        f->font.setUnderline(decoration & litehtml::font_decoration_underline);
        f->font.setStrikeOut(decoration & litehtml::font_decoration_linethrough);
        f->font.setOverline(decoration & litehtml::font_decoration_overline);
        QFontMetrics m(f->font);
        f->ascent = m.ascent();
        if (fm) {
            fm->ascent = m.ascent();
            fm->descent = m.descent();
            fm->height = m.height();
            fm->x_height = m.xHeight();
            // Spaces are drawn for italic text or any decoration.
            fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration;
        }
        m_fonts.push_back(std::move(f));
        // The count after the push is the new font's index plus one, so handle 0 never names a
        // font.
        return m_fonts.size();
    }
    void delete_font(litehtml::uint_ptr) override {}
    const SFont* Font(litehtml::uint_ptr h) const {
        // Handle 0, or any handle beyond the current fonts, yields null.
        return h >= 1 && h <= m_fonts.size() ? m_fonts[h - 1].get() : nullptr;
    }
    int text_width(const char* text, litehtml::uint_ptr hFont) override {
        const SFont* f = Font(hFont);
        return f ? QFontMetrics(f->font).horizontalAdvance(QString::fromUtf8(text)) : 0;
    }
    void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                   const litehtml::position& pos) override {
        const SFont* f = Font(hFont);
        if (!m_painter || !f) return;
        m_painter->setFont(f->font);
        m_painter->setPen(ToQColor(color));
        // litehtml gives the top of the text box, but drawText takes a baseline, so the font's
        // ascent is added.
        m_painter->drawText(pos.x, pos.y + f->ascent, QString::fromUtf8(text));
    }
    // Converts at 96 px per inch, so 12 pt becomes 16 px.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    int get_default_font_size() const override { return 13; }
    const char* get_default_font_name() const override { return "Liberation Sans"; }
    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        if (!m_painter) return;
        QRect r(marker.pos.x, marker.pos.y, marker.pos.width, marker.pos.height);
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(ToQColor(marker.color));
        // Only square markers are rectangles; every other type, numbered ones included, is drawn
        // as an ellipse.
        if (marker.marker_type == litehtml::list_style_type_square) {
            m_painter->drawRect(r);
        } else {
            m_painter->drawEllipse(r);
        }
        // The brush is reset so later fills and text do not inherit the marker colour.
        m_painter->setBrush(Qt::NoBrush);
    }
    // On first use the source is fetched through the document. Stored answers are decoded in place
    // and Data answers are copied; any other answer caches a null image, which is returned as
    // nullptr.
    const QImage* Image(const std::string& src) {
        auto it = m_images.find(src);
        if (it == m_images.end()) {
            const SHtmlResource found = m_doc.FetchResource(src, EHtmlResourceKind::Image);
            QImage img;
            if (found.answer == SHtmlResource::EAnswer::Stored) img = DecodeHtmlPicture(found.stored, true);
            if (found.answer == SHtmlResource::EAnswer::Data) img = DecodeHtmlPicture(found.data, false);
            it = m_images.emplace(src, img).first;
        }
        return it->second.isNull() ? nullptr : &it->second;
    }
    void load_image(const char* src, const char*, bool) override {
        if (src) Image(src);
    }
    void get_image_size(const char* src, const char*, litehtml::size& sz) override {
        // A missing or undecodable image reports a size of 0 x 0.
        const QImage* img = src ? Image(src) : nullptr;
        sz.width = img ? img->width() : 0;
        sz.height = img ? img->height() : 0;
    }
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        if (!m_painter) return;
        QRect clip(bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
        if (bg.image.empty()) {
            // A fully transparent colour draws nothing.
            if (bg.color.alpha == 0) return;
            const auto& r = bg.border_radius;
            // Rounded corners are used when any horizontal radius is set. The path then takes the
            // top-left radii for all four corners, with antialiasing on only for this fill.
            if (r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_left_x > 0 || r.bottom_right_x > 0) {
                QPainterPath path;
                path.addRoundedRect(QRectF(clip), r.top_left_x, r.top_left_y);
                m_painter->setRenderHint(QPainter::Antialiasing, true);
                m_painter->fillPath(path, ToQColor(bg.color));
                m_painter->setRenderHint(QPainter::Antialiasing, false);
            } else {
                m_painter->fillRect(clip, ToQColor(bg.color));
            }
            return;
        }
        const QImage* img = Image(bg.image);
        if (!img) return;
        m_painter->save();
        m_painter->setClipRect(clip, Qt::IntersectClip);
        // The image is stretched to the size litehtml asks for; a dimension of zero falls back to
        // the image's natural size.
        int w = bg.image_size.width > 0 ? bg.image_size.width : img->width();
        int h = bg.image_size.height > 0 ? bg.image_size.height : img->height();
        QRect first(bg.position_x, bg.position_y, w, h);
        // A zero or negative tile size also takes this branch, which keeps the tiling loops from
        // stepping by 0.
        if (bg.repeat == litehtml::background_repeat_no_repeat || w <= 0 || h <= 0) {
            m_painter->drawImage(first, *img);
        } else {
            bool rx = bg.repeat != litehtml::background_repeat_repeat_y;
            bool ry = bg.repeat != litehtml::background_repeat_repeat_x;
            // Steps back whole tiles so the first tile starts at or before the clip edge. For
            // example, with first.x 50, clip.x 0 and w 20: (50 / 20 + 1) * 20 = 60, so x0 is -10.
            int x0 = rx ? first.x() - ((first.x() - clip.x()) / w + 1) * w : first.x();
            int y0 = ry ? first.y() - ((first.y() - clip.y()) / h + 1) * h : first.y();
            // Each axis that does not repeat runs exactly once.
            for (int y = y0; y < (ry ? clip.bottom() + 1 : y0 + 1); y += h)
                for (int x = x0; x < (rx ? clip.right() + 1 : x0 + 1); x += w)
                    m_painter->drawImage(QRect(x, y, w, h), *img);
        }
        // This restore undoes the clip rectangle set above.
        m_painter->restore();
    }
    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& p,
                      bool) override {
        if (!m_painter) return;
        // Each visible side is a solid strip of its width, whatever its style, and the strips
        // overlap at the corners.
        auto side = [&](const litehtml::border& s, QRect r) {
            if (s.width <= 0 || s.style == litehtml::border_style_none ||
                s.style == litehtml::border_style_hidden)
                return;
            m_painter->fillRect(r, ToQColor(s.color));
        };
        side(b.top, QRect(p.x, p.y, p.width, b.top.width));
        side(b.bottom, QRect(p.x, p.y + p.height - b.bottom.width, p.width, b.bottom.width));
        side(b.left, QRect(p.x, p.y, b.left.width, p.height));
        side(b.right, QRect(p.x + p.width - b.right.width, p.y, b.right.width, p.height));
    }
    void set_caption(const char* caption) override { m_caption = caption ? caption : ""; }
    void set_base_url(const char*) override {}
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char* cursor) override { m_cursor = cursor ? cursor : ""; }
    // capitalize raises only the first character of the whole string it is given.
    void transform_text(std::string& text, litehtml::text_transform tt) override {
        QString t = QString::fromUtf8(text);
        if (tt == litehtml::text_transform_uppercase) t = t.toUpper();
        if (tt == litehtml::text_transform_lowercase) t = t.toLower();
        if (tt == litehtml::text_transform_capitalize && !t.isEmpty()) t[0] = t[0].toUpper();
        text = t.toStdString();
    }
    void import_css(std::string& text, const std::string& url, std::string&) override {
        // A style sheet the document cannot load imports as empty.
        text = m_doc.LoadResource(url, EHtmlResourceKind::StyleSheet).value_or("");
    }
    // Saves before intersecting so del_clip can restore. Corner radii are not applied to the clip.
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        if (!m_painter) return;
        m_painter->save();
        ++m_clipDepth;
        m_painter->setClipRect(QRect(pos.x, pos.y, pos.width, pos.height), Qt::IntersectClip);
    }
    void del_clip() override {
        // A del_clip with no matching set_clip, or one called outside Paint, does nothing.
        if (!m_painter || m_clipDepth == 0) return;
        --m_clipDepth;
        m_painter->restore();
    }
    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, m_width, m_height);
    }
    std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        // Returning null leaves the creation of every element to litehtml.
        return nullptr;
    }
    void get_media_features(litehtml::media_features& m) const override {
        m.type = litehtml::media_type_screen;
        m.width = m.device_width = m_width;
        m.height = m.device_height = m_height;
        m.color = 8;
        m.monochrome = 0;
        m.color_index = 256;
        m.resolution = 96;
    }
    void get_language(std::string& language, std::string& culture) const override {
        language = "en";
        culture.clear();
    }

    // Layout state.
    litehtml::context m_context;
    // This is null until the first Build, and Layout always rebuilds while it is null.
    litehtml::document::ptr m_html;
    // Maps serial to element. It is refilled by IndexElements after each parse.
    std::map<uint64_t, litehtml::element::ptr> m_elements;
};

namespace {

// Elements without a serial are skipped, but their children are still searched. If two elements
// share a serial, the one visited last wins.
void IndexElements(const litehtml::element::ptr& el, std::map<uint64_t, litehtml::element::ptr>& out) {
    if (!el) return;
    if (uint64_t s = SerialOf(el)) out[s] = el;
    for (int i = 0, n = static_cast<int>(el->get_children_count()); i < n; ++i)
        IndexElements(el->get_child(i), out);
}

// Turns the content-box placement into the border box. For example, placement x 30 with padding 4
// and border 1 gives x 25. litehtml's width and height include margins, so the margins are
// subtracted.
std::optional<QRect> BorderBox(const litehtml::element::ptr& el) {
    if (!el) return std::nullopt;
    litehtml::position p = el->get_placement();
    int x = p.x - el->padding_left() - el->border_left();
    int y = p.y - el->padding_top() - el->border_top();
    int w = el->width() - el->margin_left() - el->margin_right();
    int h = el->height() - el->margin_top() - el->margin_bottom();
    return QRect(x, y, w, h);
}

// Where an element lies in view coordinates: its border box, or for an inline element the piece of it on
// each line (litehtml gives an inline element no box of its own).
std::vector<QRect> Area(const litehtml::element::ptr& el) {
    // A hidden element has no area.
    if (!el || !el->is_visible()) return {};
    if (el->get_display() != litehtml::display_inline) {
        const auto box = BorderBox(el);
        return box ? std::vector<QRect>{*box} : std::vector<QRect>{};
    }
    litehtml::position::vector pieces;
    el->get_inline_boxes(pieces);
    // The pieces are placed in the parent's content box, as the element's own position is.
    const litehtml::position origin = el->parent() ? el->parent()->get_placement() : litehtml::position();
    std::vector<QRect> area;
    for (const litehtml::position& p : pieces)
        if (p.width > 0 && p.height > 0) area.emplace_back(origin.x + p.x, origin.y + p.y, p.width, p.height);
    return area;
}

}  // namespace

CHtmlRenderer::CHtmlRenderer(CHtmlDocument& document)
    : m_document(document), m_container(std::make_unique<CHtmlContainer>(document)) {}

CHtmlRenderer::~CHtmlRenderer() = default;

// A generation of 0 makes the next Build recreate the litehtml context with the new sheet.
void CHtmlRenderer::SetMasterStyleSheet(std::string css) {
    m_master = std::move(css);
    m_builtGeneration = 0;
}

// Sizes are kept at least 1. Nothing is built here; Layout compares the new size against
// m_builtSize.
void CHtmlRenderer::SetViewSize(int width, int height) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
}

void CHtmlRenderer::Layout() {
    if (m_builtGeneration == m_document.Generation() && m_builtSize == QSize(m_width, m_height) &&
        m_container->m_html)
        return;
    Build();
}

void CHtmlRenderer::Build() {
    CHtmlContainer& c = *m_container;
    c.m_width = m_width;
    c.m_height = m_height;
    // The context is rebuilt only on the first build or after a master sheet change; otherwise it
    // is reused across rebuilds.
    if (m_builtGeneration == 0 || !c.m_html) {
        c.m_context = litehtml::context();
        // The default sheet comes first, so m_master's rules win where they compete.
        std::string master = std::string(HtmlDefaultStyleSheet()) + "\n" + m_master;
        c.m_context.load_master_stylesheet(master.c_str());
    }
    auto build = [&](const std::map<uint64_t, QPoint>& placed) {
        SHtmlWriteOptions o;
        o.presentation = true;
        o.document = &m_document;
        // Popups found in placed get those coordinates. Any other popup keeps the position
        // HtmlWriteNode gives it.
        o.popupPosition = [&](const CHtmlNode& n, int& x, int& y) {
            auto it = placed.find(n.serial);
            if (it == placed.end()) return;
            x = it->second.x();
            y = it->second.y();
        };
        std::string markup;
        HtmlWriteNode(*m_document.Root().Node(), markup, o);
        // Fonts are cleared because the new document creates its own. The image cache is kept
        // across builds.
        c.m_fonts.clear();
        c.m_html = litehtml::document::createFromUTF8(markup.c_str(), &c, &c.m_context);
        c.m_elements.clear();
        IndexElements(c.m_html->root(), c.m_elements);
        // States become pseudo-classes so that the style sheets can say :checked, :hover, :disabled.
        std::vector<const CHtmlNode*> stack{m_document.Root().Node().get()};
        while (!stack.empty()) {
            const CHtmlNode* n = stack.back();
            stack.pop_back();
            for (const auto& child : n->children) stack.push_back(child.get());
            // Only nodes with a nonzero state are looked up.
            auto it = n->state ? c.m_elements.find(n->serial) : c.m_elements.end();
            if (it == c.m_elements.end()) continue;
            for (const auto& sp : kStatePseudo)
                if (n->state & sp.bit) it->second->set_pseudo_class(sp.name, true);
        }
        // Styles are recomputed so the pseudo-classes just set take effect, and then the document
        // is laid out at the view width.
        c.m_html->root()->refresh_styles();
        c.m_html->root()->parse_styles();
        c.m_html->render(m_width);
    };
    std::map<uint64_t, QPoint> placed;
    build(placed);
    const auto& popups = m_document.PopupRecords();
    if (!popups.empty()) {
        // Second pass: each popup is placed from its laid-out size, below its anchor (above when there is
        // no room below), or at its point, and kept inside the view.
        for (const auto& p : popups) {
            auto node = p.node.lock();
            if (!node) continue;
            auto it = c.m_elements.find(node->serial);
            auto box = it == c.m_elements.end() ? std::nullopt : BorderBox(it->second);
            // A popup that was not laid out counts as 0 x 0.
            int w = box ? box->width() : 0, h = box ? box->height() : 0;
            int x = p.x, y = p.y;
            if (auto anchor = p.anchor.lock()) {
                auto a = c.m_elements.find(anchor->serial);
                if (auto ab = a == c.m_elements.end() ? std::nullopt : BorderBox(a->second)) {
                    x = ab->left();
                    // QRect::bottom is inclusive, hence the +1. For example, with an anchor at
                    // 300..319, h 100 and a view height of 400, y would be 320. Since 420 > 400
                    // and 300 - 100 >= 0, y becomes 200.
                    y = ab->bottom() + 1;
                    if (y + h > m_height && ab->top() - h >= 0) y = ab->top() - h;
                }
            } else if (y + h > m_height && p.y - h >= 0) {
                // A popup at a point is flipped above the point only if there is room. Tooltips go
                // a further 22 px up.
                y = p.y - h - (p.tooltip ? 22 : 0);
            }
            // The max is applied last, so a popup wider than the view is placed at 0. For example,
            // with m_width 300 and w 400, min gives -100 and max gives 0.
            x = std::max(0, std::min(x, m_width - w));
            y = std::max(0, std::min(y, m_height - h));
            placed[node->serial] = QPoint(x, y);
        }
        // The whole document is rebuilt with the final popup positions.
        build(placed);
    }
    m_builtGeneration = m_document.Generation();
    m_builtSize = QSize(m_width, m_height);
}

void CHtmlRenderer::Paint(QPainter& painter, const QRect& clip) {
    Layout();
    CHtmlContainer& c = *m_container;
    if (!c.m_html) return;
    c.m_painter = &painter;
    // Depth is reset so del_clip counts only the saves made by this draw.
    c.m_clipDepth = 0;
    litehtml::position lclip(clip.x(), clip.y(), clip.width(), clip.height());
    c.m_html->draw(0, 0, 0, &lclip);
    while (c.m_clipDepth > 0) c.del_clip();
    c.m_painter = nullptr;
}

void CHtmlRenderer::PaintFocusMark(QPainter& painter) {
    Layout();
    const CHtmlElement focus = m_document.Focus();
    // An element whose container was hidden after it took the focus has no place on the page.
    if (!focus || !focus.IsVisible() || !m_container->m_html) return;
    auto it = m_container->m_elements.find(focus.Node()->serial);
    if (it == m_container->m_elements.end()) return;
    std::vector<QRect> area = Area(it->second);
    // A check box or radio button is marked with its label, as on the desktop: its box alone is small.
    const std::string type = focus.Attribute("type").value_or("");
    // Only an input that has a label and an area of its own is joined with its label. The union is
    // one rectangle covering both.
    if (focus.TagName() == "input" && (HtmlEqualNoCase(type, "checkbox") || HtmlEqualNoCase(type, "radio"))) {
        const CHtmlElement label = focus.Label();
        auto at = label ? m_container->m_elements.find(label.Node()->serial) : m_container->m_elements.end();
        if (at != m_container->m_elements.end() && !area.empty()) {
            QRect both = area.front();
            for (const QRect& piece : Area(at->second)) both |= piece;
            area = {both};
        }
    }
    // A blue ring with a white edge outside it, a pixel off the element: it shows on light and dark
    // backgrounds alike and on controls whose page took their borders away.
    painter.save();
    for (const QRect& box : area) {
        // For example, a box at (10,10,20,20) gives a gap of (9,9,22,22), a ring of (7,7,26,26)
        // and an edge of (6,6,28,28). The clip regions restrict each fill to its own frame.
        const QRect gap = box.adjusted(-1, -1, 1, 1);
        const QRect ring = gap.adjusted(-2, -2, 2, 2);
        const QRect edge = ring.adjusted(-1, -1, 1, 1);
        painter.setClipRegion(QRegion(edge).subtracted(QRegion(ring)));
        painter.fillRect(edge, Qt::white);
        painter.setClipRegion(QRegion(ring).subtracted(QRegion(gap)));
        painter.fillRect(ring, QColor(0x1a, 0x5f, 0xb4));
    }
    painter.restore();
}

QImage CHtmlRenderer::Render() {
    // Paints the whole view onto a white image.
    QImage image(m_width, m_height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    Paint(p, QRect(0, 0, m_width, m_height));
    p.end();
    return image;
}

CHtmlElement CHtmlRenderer::ElementAt(int x, int y) {
    Layout();
    CHtmlContainer& c = *m_container;
    if (!c.m_html) return {};
    litehtml::element::ptr el = c.m_html->root()->get_element_by_point(x, y, x, y);
    // Walks up from the hit element to the nearest ancestor that carries a serial.
    for (; el; el = el->parent())
        if (uint64_t s = SerialOf(el)) return m_document.ElementFromId(s);
    return {};
}

std::optional<QRect> CHtmlRenderer::ElementBox(const CHtmlElement& element) {
    Layout();
    if (!element) return std::nullopt;
    auto it = m_container->m_elements.find(element.Node()->serial);
    if (it == m_container->m_elements.end()) return std::nullopt;
    const std::vector<QRect> area = Area(it->second);
    if (area.empty()) return std::nullopt;
    QRect box = area.front();
    // An inline element's pieces are merged into one bounding rectangle.
    for (const QRect& piece : area) box |= piece;
    return box;
}

int CHtmlRenderer::ContentHeight() {
    Layout();
    // This is the laid-out document height, which can exceed the view height.
    return m_container->m_html ? m_container->m_html->height() : 0;
}

std::string CHtmlRenderer::Title() {
    Layout();
    return m_container->m_caption;
}

// Returns the last cursor litehtml reported and does not lay out first.
std::string CHtmlRenderer::Cursor() const { return m_container->m_cursor; }
