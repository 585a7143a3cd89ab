/*
 * Tests the HTML layer in two groups. In the first, markup is loaded into a document, laid out and
 * painted by a renderer with a fixed view size, hit-tested by point, and driven through a widget
 * view by synthetic Qt mouse events. In the second, pictures are decoded from ready-pixel blocks
 * and from ordinary image files. The CPage fixture ties one document to one renderer. Layout,
 * popup placement, hover recolouring, click delivery and the focus mark are all checked by reading
 * pixels back from fresh renders or widget grabs.
 */
#include "platform/html/html_render.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QMouseEvent>
#include <string_view>

#include "platform/html/html_picture.h"
#include "platform/html/html_view.h"
#include "tests/support/qt_app.h"

namespace {

// The page puts #box and #btn at fixed absolute places so tests can read exact pixels; #btn has a
// hover colour different from its normal blue, and #tip is a popup element with a fixed 30 by 10
// size.
const char kPage[] = R"(<html><head><style>
body { margin: 0; }
#box { position: absolute; left: 40px; top: 30px; width: 50px; height: 20px; background-color: #ff0000; }
#btn { position: absolute; left: 10px; top: 100px; width: 60px; height: 24px; padding: 0; border: 0;
       background-color: #0000ff; }
#btn:hover { background-color: #00ff00; }
#tip { background-color: #ffff00; width: 30px; height: 10px; padding: 0; border: 0; }
</style></head><body><div id=box></div><button id=btn>Go</button><popup id=tip class=x>t</popup></body></html>)";

// Members are built in declaration order, so the renderer is handed a document that already
// exists; the constructor then loads the page and fixes a 200 by 160 view before any test reads
// it.
struct CPage {
    CHtmlDocument doc;
    CHtmlRenderer renderer{doc};
    CPage() {
        TestApplication();
        doc.Load(kPage);
        renderer.SetViewSize(200, 160);
    }
    // Renders the whole page again on every call, so a read made after a document change sees the
    // new layout.
    QColor At(int x, int y) { return renderer.Render().pixelColor(x, y); }
};

TEST(HtmlRender, BoxIsPaintedAtItsLaidOutPlace) {
    CPage page;
    // The box is 50 by 20 at 40,30, so its last inside pixel is 89,49 in Qt's inclusive QRect
    // terms; 41,31 and 89,49 lie inside, while 39,31 and 91,51 lie just outside on the white page.
    EXPECT_EQ(page.renderer.ElementBox(page.doc.Root().SelectFirst("#box")), QRect(40, 30, 50, 20));
    QImage img = page.renderer.Render();
    EXPECT_EQ(img.pixelColor(41, 31), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(89, 49), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(39, 31), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(91, 51), QColor(255, 255, 255));
    // A change of the page is laid out before the next paint.
    page.doc.Root().SelectFirst("#box").SetStyle("left", "100px");
    // With left moved to 100px, the old spot turns white and 101,31 now lies inside the box.
    EXPECT_EQ(page.At(41, 31), QColor(255, 255, 255));
    EXPECT_EQ(page.At(101, 31), QColor(255, 0, 0));
}

TEST(HtmlRender, HitTestFindsTheElementUnderAPoint) {
    CPage page;
    EXPECT_EQ(page.renderer.ElementAt(45, 35).Attribute("id"), "box");
    EXPECT_EQ(page.renderer.ElementAt(20, 110).Attribute("id"), "btn");
    EXPECT_EQ(page.renderer.ElementAt(150, 5).TagName(), "html");  // the body is only as high as its flow
    // A shown popup lies over the page and is hit first.
    page.doc.Root().SelectFirst("#tip").ShowPopup(page.doc.Root().SelectFirst("#box"));
    // The value returned by ElementBox tests true only when the element has a box, hence the
    // assertion before it is dereferenced.
    auto tip = page.renderer.ElementBox(page.doc.Root().SelectFirst("#tip"));
    ASSERT_TRUE(tip);
    // The anchor #box ends at y 30 + 20 = 50, so the tip starts at 40,50 and its 30 by 10 area
    // covers 45,55.
    EXPECT_EQ(tip->topLeft(), QPoint(40, 50));  // below its anchor, left edges aligned
    EXPECT_EQ(page.renderer.ElementAt(45, 55).Attribute("id"), "tip");
    EXPECT_EQ(page.At(45, 55), QColor(255, 255, 0));
}

TEST(HtmlRender, PopupsStayInsideTheView) {
    CPage page;
    CHtmlElement tip = page.doc.Root().SelectFirst("#tip");
    // Placed at 190,155, a 30 by 10 popup would reach past the 200 by 160 view; the checks want it
    // pulled back so its inclusive right edge is at most 199, its bottom at most 159 and its left
    // not negative.
    tip.ShowPopupAt(190, 155);
    auto box = page.renderer.ElementBox(tip);
    ASSERT_TRUE(box);
    EXPECT_LE(box->right(), 199);
    EXPECT_LE(box->bottom(), 159);
    EXPECT_GE(box->left(), 0);
}

TEST(HtmlView, ClickReachesTheElementAndHoverRecolours) {
    TestApplication();
    CHtmlView view;
    view.resize(200, 160);
    view.Document().Load(kPage);
    view.show();
    // Records the target's id only for a button click seen in the sinking phase, and returns false
    // for every event it is given.
    struct CClicks : IHtmlEventHandler {
        std::string clicked;
        bool OnHtmlEvent(const CHtmlElement&, SHtmlEvent& ev) override {
            if (ev.kind == EHtmlEvent::ButtonClick && ev.phase == EHtmlPhase::Sinking)
                clicked = CHtmlElement(ev.target).Attribute("id").value_or("");
            return false;
        }
    } clicks;
    // The handler is attached to the body rather than the button, so the click has to pass through
    // the body to be recorded.
    view.Document().Body().AttachHandler(&clicks);
    auto grab = [&](int x, int y) { return view.grab().toImage().pixelColor(x, y); };
    // Before any mouse event the button shows its normal blue.
    EXPECT_EQ(grab(20, 110), QColor(0, 0, 255));

    QMouseEvent move(QEvent::MouseMove, QPointF(20, 110), QPointF(20, 110), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // A buttonless move to 20,110 puts the pointer over #btn, so the :hover rule paints it green.
    QApplication::sendEvent(&view, &move);
    EXPECT_EQ(grab(20, 110), QColor(0, 255, 0));

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 110), QPointF(20, 110), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 110), QPointF(20, 110), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // A press followed by a release at the same point over #btn makes the click the handler waits
    // for.
    QApplication::sendEvent(&view, &press);
    QApplication::sendEvent(&view, &release);
    EXPECT_EQ(clicks.clicked, "btn");

    QMouseEvent away(QEvent::MouseMove, QPointF(150, 5), QPointF(150, 5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // Moving to 150,5, where only the html element lies, ends the hover and brings the blue back.
    QApplication::sendEvent(&view, &away);
    EXPECT_EQ(grab(20, 110), QColor(0, 0, 255));
    // Find applied to the view widget itself gives back that same view.
    EXPECT_EQ(CHtmlView::Find(&view), &view);
}

// The element with the page's focus is marked while the view has the keyboard focus: a button, each line's
// piece of a link broken over lines, a check box together with its label; nothing without the keyboard.
TEST(HtmlView, TheFocusedElementIsMarkedWhileTheViewHasTheKeyboard) {
    TestApplication();
    CHtmlView view;
    view.resize(240, 200);
    view.Document().Load(R"(<html><head><style>
body { margin: 0; }
#b { position: absolute; left: 20px; top: 10px; width: 60px; height: 24px; padding: 0; border: 0; }
#lines { position: absolute; left: 20px; top: 50px; width: 70px; }
#choice { position: absolute; left: 20px; top: 140px; }
</style></head><body><button id=b>Go</button>
<div id=lines><a id=a href="x">one two three four five six</a></div>
<div id=choice><input type=checkbox id=c><label for=c>Again</label></div></body></html>)");
    view.show();
    view.activateWindow();
    view.setFocus();
    // Keyboard focus arrives through the event loop, so the test waits for it instead of checking
    // at once.
    ASSERT_TRUE(ProcessEventsUntil([&] { return view.hasFocus(); }));
    CHtmlDocument& doc = view.Document();
    const auto box = [&](const char* selector) {
        // Dereferences the box unchecked, so every selector passed must name an element that has
        // been laid out.
        return *view.Renderer().ElementBox(doc.Root().SelectFirst(selector));
    };
    const QRect button = box("#b"), lines = box("#lines"), choice = box("#choice");
    // At 70px wide the div cannot hold the link's six words on one line; a height over 40 shows it
    // wrapped, which the #a case needs so that it can probe each line's piece.
    ASSERT_GT(lines.height(), 40) << "the link is not broken over lines";
    // The view has keyboard focus but no page focus here; every later grab is compared with this
    // one.
    const QImage plain = view.grab().toImage();
    // Each case names the element to focus and points two pixels outside its laid-out box: for #a,
    // left of the first and of the last line; for #c, on either side of the div that holds both
    // the check box and its label.
    const struct {
        const char* focus;
        std::vector<QPoint> marked;  // just outside what is marked
    } cases[] = {
        {"#b", {{button.left() - 2, button.center().y()}, {button.right() + 2, button.center().y()}}},
        {"#a", {{lines.left() - 2, lines.top() + 4}, {lines.left() - 2, lines.bottom() - 4}}},
        {"#c", {{choice.left() - 2, choice.center().y()}, {choice.right() + 2, choice.center().y()}}},
    };
    for (const auto& c : cases) {
        // Giving the element the page's focus must change every listed point.
        doc.Root().SelectFirst(c.focus).SetState(HtmlStateFocus, 0);
        const QImage focused = view.grab().toImage();
        for (QPoint at : c.marked)
            EXPECT_NE(focused.pixelColor(at), plain.pixelColor(at))
                << c.focus << " at " << at.x() << "," << at.y();
        // Without keyboard focus the grab must equal plain exactly; focus is then given back for
        // the next case.
        view.clearFocus();
        EXPECT_EQ(view.grab().toImage(), plain) << c.focus << " is marked without the keyboard focus";
        view.setFocus();
    }
}

}  // namespace

namespace {

// A picture with every pixel different, opaque or with see-through pixels.
QImage Pattern(bool transparent) {
    // At 37 by 23, x*7 reaches at most 252 and y*11 at most 242, so red and green never wrap; in
    // the transparent form, alpha (x*13)&0xFF varies along each row.
    QImage picture(37, 23, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 7, y * 11, (x * y) & 0xFF, transparent ? (x * 13) & 0xFF : 255));
    return picture;
}

}  // namespace

// Ready pixels give back the picture's pixels exactly, drawn as Qt draws them; stored in the program they
// are used where they lie, copied otherwise.
TEST(HtmlPicture, ReadyPixelsGiveThePicturesOwnPixels) {
    TestApplication();
    for (const bool transparent : {false, true}) {
        const QImage picture = Pattern(transparent);
        // Encodes the picture into the ready-pixel block that DecodeHtmlPicture reads back.
        const QByteArray pixels = EncodeReadyPixels(picture);
        // Copied into memory of its own: the rows in it are 32-bit aligned wherever the copy lies.
        const QByteArray aligned(pixels.constData(), pixels.size());
        const std::string_view bytes(aligned.constData(), static_cast<size_t>(aligned.size()));
        // Decoding with true makes the image use the bytes where they lie, so aligned must outlive
        // stored; decoding with false copies them.
        const QImage stored = DecodeHtmlPicture(bytes, true);
        const QImage copied = DecodeHtmlPicture(bytes, false);
        // Transparent pictures come back premultiplied and opaque ones as RGB32, so the original
        // is converted to that format before the comparison.
        const QImage::Format format =
            transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
        EXPECT_EQ(stored.format(), format);
        EXPECT_EQ(stored, picture.convertToFormat(format)) << transparent;
        EXPECT_EQ(copied, stored);
        // Pixels used in place start 24 bytes into the block, right after its header, while the
        // copy's pixels lie somewhere else.
        EXPECT_EQ(reinterpret_cast<const char*>(stored.constBits()), aligned.constData() + 24);
        EXPECT_NE(reinterpret_cast<const char*>(copied.constBits()), aligned.constData() + 24);
    }
    // Other pictures are read as before.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A PNG saved from the opaque pattern goes through the ordinary image reader and must equal
    // the pattern exactly.
    ASSERT_TRUE(Pattern(false).save(&buffer, "PNG"));
    EXPECT_EQ(DecodeHtmlPicture(std::string_view(png.constData(), static_cast<size_t>(png.size())), true),
              Pattern(false));
}

// Pixels whose header does not match their bytes, or that announce more than any dialog shows, give no
// picture: nothing beyond the bytes is read.
TEST(HtmlPicture, DamagedReadyPixelsGiveNone) {
    TestApplication();
    const QByteArray good = EncodeReadyPixels(Pattern(false));
    // Returns a copy of bytes with a 32-bit little-endian value written at offset at, so each case
    // damages a single header word of the good block.
    const auto word = [](QByteArray bytes, int at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // The block is cut one byte short, given four extra bytes, reduced to its 24-byte header, or
    // has one header word changed; each of these must decode to a null image.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"cut short", good.left(good.size() - 1)},
        {"longer than announced", good + QByteArray(4, '\0')},
        {"header only", good.left(24)},
        {"no width", word(good, 8, 0)},
        {"wider than any dialog", word(good, 8, 9000)},
        {"an unknown pixel format", word(good, 16, QImage::Format_Indexed8)},
        {"the reserved word used", word(good, 20, 1)},
    };
    for (const auto& c : cases) {
        // Each case is copied into memory of its own, so the decoder sees exactly these bytes with
        // nothing of the source array after them.
        const QByteArray copy(c.bytes.constData(), c.bytes.size());
        EXPECT_TRUE(
            DecodeHtmlPicture(std::string_view(copy.constData(), static_cast<size_t>(copy.size())), true)
                .isNull())
            << c.what;
    }
}
