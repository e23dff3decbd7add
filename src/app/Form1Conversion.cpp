#include "app/Form1.h"

#include <QCloseEvent>
#include <QPushButton>

void Form1::ConnectConversionHandlers()
{
    connect(startButton_, &QPushButton::clicked, this, &Form1::PushButton2_Click);
}

void Form1::PushButton2_Click()
{
    conversion_.Run();
}

void Form1::closeEvent(QCloseEvent* event)
{
    closed_ = true;
    conversion_.Stop();
    QWidget::closeEvent(event);
}
