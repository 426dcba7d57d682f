/*
 * Shows the splash window first and paints it with Update, since the message loop starts only in
 * Run, after the other four forms have been created.
 */
#include "monitor/Project2.h"

#include "monitor/Unit1.h"
#include "monitor/Unit2.h"
#include "monitor/Unit3.h"
#include "monitor/Unit4.h"
#include "monitor/Unit5.h"

int Project2(int& argc, char** argv) {
    Application->Initialize(argc, argv);
    Form4 = new TForm4(Application);
    Form4->Show();
    Form4->Update();
    Application->SetTitle("QUILLET");
    Application->CreateForm(Form1);
    Application->CreateForm(Form2);
    Application->CreateForm(Form3);
    Application->CreateForm(Form5);
    Application->Run();
    return 0;
}
