#pragma once
// A settings page (or dialog) under Qt offscreen, driven by its control ids: clicks, typing,
// list choices as a user makes them (the list's activation signal), and what the controls show.
// Message boxes and file dialogs are scripted for the fixture's lifetime. Header only.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>
#include <set>
#include <string>

#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalDialog.h"
#include "support/QtTestApp.h"
#include "support/ScriptedFileDialogPresenter.h"
#include "support/ScriptedMessageBoxPresenter.h"

class SettingsPageFixture : public ::testing::Test {
protected:
    void SetUp() override { testing_support::QtTestApp(); }

    // The page's controls, made as the sheet makes them on the first activation.
    template <class Page>
    static Page& Open(Page& page) {
        page.EnsureInitialised();
        return page;
    }

    static void Click(QWidget& page, int id) {
        auto* button = platform::FindControl<QAbstractButton>(&page, id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static void Type(QWidget& page, int id, const std::string& text) {
        auto* edit = platform::FindControl<QLineEdit>(&page, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(QString::fromStdString(text));
    }
    // Chooses the list item with the data as the user does.
    static void Choose(QWidget& page, int id, int data) {
        auto* list = platform::FindControl<QComboBox>(&page, id);
        ASSERT_NE(list, nullptr) << id;
        const int index = list->findData(data);
        ASSERT_GE(index, 0) << id;
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    static std::string Text(const QWidget& page, int id) { return platform::GetControlText(page, id); }
    static bool Checked(const QWidget& page, int id) { return platform::IsControlChecked(page, id); }
    static int Selection(const QWidget& page, int id) { return platform::GetDropListSelection(page, id); }
    static bool Enabled(const QWidget& page, int id) {
        QWidget* control = platform::FindControl(&page, id);
        EXPECT_NE(control, nullptr) << id;
        return control != nullptr && control->isEnabled();
    }
    // The ids among `ids` whose controls are enabled, or checked.
    static std::set<int> EnabledOf(const QWidget& page, std::initializer_list<int> ids) {
        std::set<int> enabled;
        for (int id : ids)
            if (Enabled(page, id)) enabled.insert(id);
        return enabled;
    }
    static std::set<int> CheckedOf(const QWidget& page, std::initializer_list<int> ids) {
        std::set<int> checked;
        for (int id : ids)
            if (Checked(page, id)) checked.insert(id);
        return checked;
    }

    testing_support::ScriptedMessageBoxPresenter boxes;
    testing_support::ScriptedFileDialogPresenter files;
};
