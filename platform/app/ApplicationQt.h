#pragma once
// The toolkit's application object under TApplication, core (QCoreApplication) or graphical
// (QApplication, made by the graphical layer's hook). Every event is delivered through notify,
// and with it every posted call, timer, socket notifier and the slots they run. The toolkit
// cannot carry an exception through its dispatcher (its own state, and the C code of the
// platform's loop under it, would be left half way): each one is stopped here and reported, and
// the event counts as not handled.

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <exception>

namespace orv {

class TApplication;

// The owner is a parameter so that this header needs only its name (platform/app/Application.h
// includes nothing of it).
template <class TBaseQt, class TProprietaire = TApplication>
class TApplicationQt final : public TBaseQt
{
public:
    TApplicationQt(int& AArgc, char** AArgv, TProprietaire& AProprietaire)
        : TBaseQt(AArgc, AArgv), FProprietaire(AProprietaire)
    {}

    bool notify(QObject* AReceveur, QEvent* AEvenement) override
    {
        try {
            return TBaseQt::notify(AReceveur, AEvenement);
        } catch (...) {
            Signaler(std::current_exception());
            return false;
        }
    }

private:
    void Signaler(std::exception_ptr AException) noexcept
    {
        try {
            if (QThread::currentThread() == this->thread()) {
                FProprietaire.HandleException(AException);
                return;
            }
            // The handler belongs to the main thread: the exception travels there as a call
            // posted to this object, which lives there.
            TProprietaire* proprietaire = &FProprietaire;
            QMetaObject::invokeMethod(
                this, [proprietaire, AException] { proprietaire->HandleException(AException); }, Qt::QueuedConnection);
        } catch (...) {
            // Nothing left to report it with (out of memory): the loop must go on all the same.
        }
    }

    TProprietaire& FProprietaire;
};

} // namespace orv
