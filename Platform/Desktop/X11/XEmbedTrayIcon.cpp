#include "Platform/Desktop/X11/XEmbedTrayIcon.h"

#include <QPainter>

#include <bit>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrender.h>

#include "Platform/Desktop/X11/X11ModifierMasks.h"

namespace orvane::platform::desktop {

namespace {

constexpr long kSystemTrayRequestDock = 0;
constexpr unsigned long kXEmbedVersion = 0;
constexpr unsigned long kXEmbedMapped = 1;

// The visual the tray asks its icons to use (_NET_SYSTEM_TRAY_VISUAL); null when it names none
// or one this screen lacks.
Visual* trayVisual(Display* display, Window tray, int* depth) {
  const Atom property = XInternAtom(display, "_NET_SYSTEM_TRAY_VISUAL", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  VisualID id = 0;
  if (XGetWindowProperty(display, tray, property, 0, 1, False, XA_VISUALID, &type, &format, &count, &after,
                         &data) == Success &&
      type == XA_VISUALID && format == 32 && count == 1 && data) {
    id = static_cast<VisualID>(*reinterpret_cast<const unsigned long*>(data));
  }
  if (data) XFree(data);
  if (id == 0) return nullptr;
  XVisualInfo wanted{};
  wanted.visualid = id;
  wanted.screen = DefaultScreen(display);
  int found = 0;
  XVisualInfo* infos = XGetVisualInfo(display, VisualIDMask | VisualScreenMask, &wanted, &found);
  Visual* visual = nullptr;
  if (infos != nullptr && found > 0) {
    visual = infos[0].visual;
    *depth = infos[0].depth;
  }
  if (infos != nullptr) XFree(infos);
  return visual;
}

bool hasAlpha(Display* display, Visual* visual) {
  const XRenderPictFormat* format = XRenderFindVisualFormat(display, visual);
  return format != nullptr && format->type == PictTypeDirect && format->direct.alphaMask != 0;
}

}  // namespace

XEmbedTrayIcon::XEmbedTrayIcon(std::shared_ptr<XEventPump> connection, unsigned long tray,
                               std::function<void(const Click&)> clicked, std::function<void()> changed)
    : connection_(std::move(connection)),
      tray_(tray),
      clicked_(std::move(clicked)),
      changed_(std::move(changed)) {
  Display* display = connection_->display();
  const int screen = DefaultScreen(display);
  int depth = DefaultDepth(display, screen);
  Visual* visual = trayVisual(display, tray_, &depth);
  if (visual == nullptr) {
    visual = DefaultVisual(display, screen);
    depth = DefaultDepth(display, screen);
  }
  argb_ = hasAlpha(display, visual);
  visual_ = visual;

  XSetWindowAttributes attributes{};
  unsigned long mask = CWEventMask | CWBorderPixel;
  attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask;
  attributes.border_pixel = 0;
  if (visual != DefaultVisual(display, screen)) {
    colormap_ = XCreateColormap(display, connection_->root(), visual, AllocNone);
    attributes.colormap = colormap_;
    mask |= CWColormap;
  }
  if (argb_) {
    // Clear where the image leaves it: the tray blends the window over its panel.
    attributes.background_pixel = 0;
    mask |= CWBackPixel;
  } else {
    // The tray's own background shows through, and the image is drawn over it.
    attributes.background_pixmap = ParentRelative;
    mask |= CWBackPixmap;
  }
  window_ =
      XCreateWindow(display, connection_->root(), 0, 0, static_cast<unsigned>(size_.width()),
                    static_cast<unsigned>(size_.height()), 0, depth, InputOutput, visual, mask, &attributes);
  XStoreName(display, window_, "Orvane");
  XClassHint hint{const_cast<char*>("orvane"), const_cast<char*>("Orvane")};
  XSetClassHint(display, window_, &hint);
  XSizeHints sizes{};
  sizes.flags = PMinSize | PBaseSize;
  sizes.min_width = sizes.base_width = size_.width();
  sizes.min_height = sizes.base_height = size_.height();
  XSetWMNormalHints(display, window_, &sizes);
  // The tray shows the window itself once it has taken it in.
  const Atom info = XInternAtom(display, "_XEMBED_INFO", False);
  const unsigned long embedInfo[] = {kXEmbedVersion, kXEmbedMapped};
  XChangeProperty(display, window_, info, info, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(embedInfo), 2);
  listener_ = connection_->addListener([this](XEvent& e) { handleEvent(e); });

  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = tray_;
  request.xclient.message_type = XInternAtom(display, "_NET_SYSTEM_TRAY_OPCODE", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = CurrentTime;
  request.xclient.data.l[1] = kSystemTrayRequestDock;
  request.xclient.data.l[2] = static_cast<long>(window_);
  XSendEvent(display, tray_, False, NoEventMask, &request);
  // A tray that went away meanwhile: the next one is asked by the next icon.
  connection_->sync();
}

XEmbedTrayIcon::~XEmbedTrayIcon() {
  connection_->removeListener(listener_);
  Display* display = connection_->display();
  // The tray notices its icon's window going and closes the gap.
  XDestroyWindow(display, window_);
  if (colormap_ != 0) XFreeColormap(display, colormap_);
  connection_->sync();
}

QRect XEmbedTrayIcon::geometry() const {
  if (!docked()) return {};
  int x = 0, y = 0;
  Window child = 0;
  if (!XTranslateCoordinates(connection_->display(), window_, connection_->root(), 0, 0, &x, &y, &child))
    return {};
  return {QPoint(x, y), size_};
}

void XEmbedTrayIcon::setImage(const QImage& image) {
  image_ = image;
  draw();
}

void XEmbedTrayIcon::draw() {
  if (!docked() || image_.isNull() || size_.isEmpty()) return;
  Display* display = connection_->display();
  QImage shown(size_, QImage::Format_ARGB32_Premultiplied);
  shown.fill(Qt::transparent);
  {
    QPainter painter(&shown);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSize fitted = image_.size().scaled(size_, Qt::KeepAspectRatio);
    const QRect place(QPoint((size_.width() - fitted.width()) / 2, (size_.height() - fitted.height()) / 2),
                      fitted);
    painter.drawImage(place, image_);
  }
  const auto width = static_cast<unsigned>(shown.width());
  const auto height = static_cast<unsigned>(shown.height());
  const Pixmap pixmap = XCreatePixmap(display, window_, width, height, 32);
  XImage* picture = XCreateImage(display, DefaultVisual(display, DefaultScreen(display)), 32, ZPixmap, 0,
                                 reinterpret_cast<char*>(shown.bits()), width, height, 32,
                                 static_cast<int>(shown.bytesPerLine()));
  // The pixels are 32-bit words in this machine's order; Xlib swaps them for a server of the other.
  picture->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
  const GC gc = XCreateGC(display, pixmap, 0, nullptr);
  XPutImage(display, pixmap, gc, picture, 0, 0, 0, 0, width, height);
  XFreeGC(display, gc);
  picture->data = nullptr;  // Qt's buffer
  XDestroyImage(picture);

  const XRenderPictFormat* windowFormat = XRenderFindVisualFormat(display, static_cast<Visual*>(visual_));
  if (windowFormat != nullptr) {
    const Picture source = XRenderCreatePicture(
        display, pixmap, XRenderFindStandardFormat(display, PictStandardARGB32), 0, nullptr);
    const Picture target = XRenderCreatePicture(display, window_, windowFormat, 0, nullptr);
    // Over the tray's background (shown again first), or the pixels as they are for a tray
    // that blends them itself.
    if (!argb_) XClearArea(display, window_, 0, 0, 0, 0, False);
    XRenderComposite(display, argb_ ? PictOpSrc : PictOpOver, source, None, target, 0, 0, 0, 0, 0, 0, width,
                     height);
    XRenderFreePicture(display, target);
    XRenderFreePicture(display, source);
  }
  XFreePixmap(display, pixmap);
  // Errors (the tray let the window go meanwhile) are counted, not fatal; the next exposure
  // draws again.
  connection_->sync();
}

void XEmbedTrayIcon::handleEvent(XEvent& event) {
  switch (event.type) {
    case Expose:
      if (event.xexpose.window == window_ && event.xexpose.count == 0) draw();
      return;
    case ButtonPress:
      if (event.xbutton.window != window_ || pressed_ != 0 || event.xbutton.button < Button1 ||
          event.xbutton.button > Button3)
        return;
      pressed_ = event.xbutton.button;
      return;
    case ButtonRelease: {
      // A release without its press on the icon (the press that closed a menu went to the menu)
      // is no click; nor is one let go away from the icon.
      if (event.xbutton.window != window_ || event.xbutton.button != pressed_) return;
      pressed_ = 0;
      if (event.xbutton.x < 0 || event.xbutton.y < 0 || event.xbutton.x >= size_.width() ||
          event.xbutton.y >= size_.height())
        return;
      Click click;
      click.button = event.xbutton.button == Button1   ? Click::Button::left
                     : event.xbutton.button == Button2 ? Click::Button::middle
                                                       : Click::Button::right;
      click.modifiers = X11ModifierMasks::read(connection_->display()).logicalModifiers(event.xbutton.state);
      click.at = QPoint(event.xbutton.x_root, event.xbutton.y_root);
      // Last: the handler may let go of this icon.
      if (clicked_) clicked_(click);
      return;
    }
    case ReparentNotify:
      if (event.xreparent.window != window_) return;
      docked_ = event.xreparent.parent != connection_->root();
      // Given back to the root window (the tray ended and the server took its icons back): not
      // shown there, where it would be a stray little window.
      if (!docked_) XUnmapWindow(connection_->display(), window_);
      break;
    case MapNotify:
      if (event.xmap.window != window_) return;
      mapped_ = true;
      break;
    case UnmapNotify:
      if (event.xunmap.window != window_) return;
      mapped_ = false;
      break;
    case ConfigureNotify:
      if (event.xconfigure.window != window_) return;
      size_ = QSize(event.xconfigure.width, event.xconfigure.height);
      draw();
      break;
    default:
      return;
  }
  if (changed_) changed_();
}

}  // namespace orvane::platform::desktop
