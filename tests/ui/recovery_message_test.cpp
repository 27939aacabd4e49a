/*
 * Checks the text RecoveryMessage builds from a RecoveryReport about an interrupted deletion. It
 * is empty when nothing was kept or unreachable; otherwise it tells where kept items now are, or
 * which folder cannot be reached.
 */
#include <QtTest>

#include "ui/recovery_message.h"

using quillfen::KeptItem;
using quillfen::RecoveryMessage;
using quillfen::RecoveryReport;

class TestRecoveryMessage : public QObject {
  Q_OBJECT

 private slots:
  void namesEachItemWithWhereItIsAndCountsTheRest() {
    QVERIFY(RecoveryMessage({}).isEmpty());
    // A count of passes alone does not produce a message.
    QVERIFY(RecoveryMessage({.passes = 3, .kept = {}, .unreachable = {}})
                .isEmpty());  // passes finished cleanly: nothing to tell

    RecoveryReport report;
    // The two items differ in inTrash, which decides whether the sentence mentions the trash.
    report.kept.push_back(
        {.listedPath = "/p/a.obj", .wherePath = "/home/u/.local/share/Trash/files/a.obj", .inTrash = true});
    report.kept.push_back(
        {.listedPath = "/p/b\xFF.obj", .wherePath = "/p/.quillfen-removing-00ab-3", .inTrash = false});
    const QString two = RecoveryMessage(report);
    QVERIFY(two.startsWith(QString::fromUtf8("上次的刪除在完成前中斷了。")));
    QVERIFY(two.contains(
        QString::fromUtf8("「/p/a.obj」現在位於資源回收筒中的「/home/u/.local/share/Trash/files/a.obj」")));
    // A name that is not UTF-8 is shown as the list shows it.
    QVERIFY(two.contains(QString::fromUtf8("「/p/b\\xff.obj」現在位於「/p/.quillfen-removing-00ab-3」")));
    // Two items are both named, so no line counts a remainder.
    QVERIFY(!two.contains(QString::fromUtf8("還有")));

    // Ten more make twelve. The message ends by counting 2 others, so ten are named.
    for (int i = 0; i < 10; ++i)
      report.kept.push_back({.listedPath = "/p/c.obj", .wherePath = "/p/.quillfen-removing-00ab-9", .inTrash = false});
    QVERIFY(RecoveryMessage(report).endsWith(QString::fromUtf8("\n還有 2 個項目。")));

    // With no kept items, the folder's sentence is the whole message.
    const QString gone = RecoveryMessage({.passes = 1, .kept = {}, .unreachable = {"/gone/"}});
    QCOMPARE(gone, QString::fromUtf8("上次在「/gone/"
                                     "」的刪除在完成前中斷了，而這個資料夾目前無法存取（已改名、已卸載或已變更）；資料"
                                     "夾回到原處後，下次啟動時會完成。"));
  }
};

QTEST_GUILESS_MAIN(TestRecoveryMessage)
#include "recovery_message_test.moc"
