#pragma once
// The main window's form with the classes of all its controls, for tests that work them.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "corvanel/catalogue/mode_list_box.h"
#include "corvanel/common/main_form.h"
