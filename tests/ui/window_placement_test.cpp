#include <QtTest>

#include "ui/window_placement.h"

class TestWindowPlacement : public QObject {
  Q_OBJECT

 private slots:
  void theWindowIsPlacedInsideTheFreeArea() {
    const QMargins frame(4, 32, 4, 4);
    const QSize minimum(734, 210);
    const struct {
      QRect area;
      QSize size;
      QRect client;
    } cases[] = {
        // Room to spare: centred, as laid out.
        {{0, 0, 1920, 1040}, {734, 554}, {589 + 4, 225 + 32, 734, 554}},
        // 1366 × 768 scaled 1.5 times, a panel at the top: smaller, and all of it in view.
        {{0, 27, 910, 485}, {734, 554}, {84 + 4, 27 + 32, 734, 485 - 36}},
        // Smaller than the minimum allows: the title bar's top left stays in the area.
        {{100, 50, 600, 180}, {734, 554}, {100 + 4, 50 + 32, 734, 210}},
    };
    for (const auto& c : cases) {
      const QRect client = quillfen::PlaceWindow(c.area, c.size, minimum, frame);
      QCOMPARE(client, c.client);
      if (client.size().grownBy(frame).height() <= c.area.height()) {
        QVERIFY(c.area.contains(client.marginsAdded(frame)));
      }
    }
  }
};

QTEST_MAIN(TestWindowPlacement)
#include "window_placement_test.moc"
