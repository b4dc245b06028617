#pragma once
// A plain drawing surface, like a paint box: whoever owns the view connects
// to Paint and MouseDown. Without a connection it shows only its background.
#include <memory>

#include <QWidget>

class QPainter;
struct PaintBoxItems;

class PaintBox : public QWidget {
    Q_OBJECT
public:
    explicit PaintBox(const QString &name, QWidget *parent = nullptr);

    // The painted items as assistive technology sees them
    // (views/AccessibleItems.h); null: the box is a plain picture.
    void SetItems(std::shared_ptr<const PaintBoxItems> items) { AccessibleItems = std::move(items); }
    const PaintBoxItems *Items() const { return AccessibleItems.get(); }

signals:
    // Emitted from paintEvent with a painter on this box.
    void Paint(QPainter &painter);
    // Any mouse button; x, y in this box's pixels. doubleClick is true for the
    // second press of a double click.
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y,
                   bool doubleClick);
    // The wheel turned: the vertical angle (eighths of a degree, positive
    // away from the user).
    void MouseWheel(int angleDelta);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    std::shared_ptr<const PaintBoxItems> AccessibleItems;
};
