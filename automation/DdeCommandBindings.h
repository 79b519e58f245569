#pragma once
// The actions behind the entries of the command language, bound by their command text (the
// rows 1 to 281 of DdeCommandTable). Each family of commands binds its rows in its own file
// (automation/DdeRunCommands.cpp ... DdeBarCommands.cpp) with its Bind... function; the program's
// bindings are all of them. An entry without an action answers 0.
//
// An action answers Ack (the command was carried out, also when it found nothing to do),
// Refused (the answer 0), or RefusedGoOn: refused in a way that lets the later entries try the
// text, which only the entries marked so in the table do (for others it is Refused).
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "automation/DdeArgument.h"
#include "automation/DdeCommandTable.h"

class AnalyzerCommands;

enum class DdeAnswer { Ack, Refused, RefusedGoOn };

using DdeAction = std::function<DdeAnswer(AnalyzerCommands& analyzer, const DdeArgument& argument)>;

class DdeCommandBindings {
public:
    // Binds the row whose command text is `text` exactly. A text that is no row's, and a row
    // bound a second time, bind nothing and are listed by Misbound (a test checks that the
    // program's bindings leave it empty).
    void Bind(std::string_view text, DdeAction action);
    // The action of `row`; nullptr when it has none.
    const DdeAction* Find(int row) const;
    // The texts Bind refused, each in quotes.
    const std::vector<std::string>& Misbound() const { return m_Misbound; }

private:
    std::array<DdeAction, kDdeCommandCount + 1> m_Actions;  // by row; 0 unused
    std::vector<std::string> m_Misbound;
};

// The program's bindings, every family's rows (built on first use; GUI thread).
const DdeCommandBindings& ProgramDdeCommands();

// The families, each binding the rows of its own file.
void BindDdeRunCommands(DdeCommandBindings& commands);        // 1-49: run, modes, analysis settings
void BindDdeEditCommands(DdeCommandBindings& commands);       // 50-69: editing, tool windows
void BindDdeOverlayCommands(DdeCommandBindings& commands);    // 70-97: overlays, markers
void BindDdeFileCommands(DdeCommandBindings& commands);       // 98-117: files, main window, logging
void BindDdeScalingCommands(DdeCommandBindings& commands);    // 118-157: scaling, compensation, trigger
void BindDdePlotCommands(DdeCommandBindings& commands);       // 158-194: plots, devices, calibration, configuration
void BindDdeViewCommands(DdeCommandBindings& commands);       // 195-231: views, print texts
void BindDdeGeneratorCommands(DdeCommandBindings& commands);  // 232-267: generator, measurement windows
void BindDdeMacroCommands(DdeCommandBindings& commands);      // 249-253: the macro window and its runs
void BindDdeBarCommands(DdeCommandBindings& commands);        // 268-281: pass string, menu, bars, ambient
