#pragma once
// One e-mail with an HTML body: recipients of three kinds, custom headers and attachments; its
// text goes after DATA and its addresses into RCPT TO. Mail leaves 7-bit: the body carries HTML
// entities, headers encoded words, attachments Base64.

#include "messaging/ObjetMime.h"
#include "messaging/ParametresInternet.h"

#include <QDateTime>
#include <array>

namespace orv {

class TEntitesHtml;
const TEntitesHtml& EntitesHtmlParDefaut();

class TCourrierHtml : public TObjetMime
{
    ORV_CLASSE(TCourrierHtml, TObjetMime)
public:
    enum class TypeDestinataire { Direct, EnCopie, EnCopieCachee };

    TCourrierHtml() : TCourrierHtml(QStringLiteral("Separateur")) {}
    explicit TCourrierHtml(const QString& ASeparateur);

    void AjouterDestinataire(const QString& ADestinataire, TypeDestinataire AType);
    void AjouterDestinataire(const QStringList& ADestinataires, TypeDestinataire AType);
    QStringList GetDestinataires(TypeDestinataire AType) const;
    void AjouterEntetePersonnalise(const QString& AEntete);
    void SetContenuHtml(const QString& AContenu);
    QString GetContenuHtml() const;
    TObjetMime* AjouterPieceJointe(TStream* APieceJointe, const QString& ANomPieceJointe);
    virtual void Finaliser(const QString& ADateRfc822) { FDateRfc822 = ADateRfc822; }
    QString EntetesEtContenu(const TypeParametresSmtp& AParametres) const;
    QStringList AdressesDestinataires() const;
    void CreerCopieDeSauvegarde(const QString& AAdresseCopie);

    static QStringList FormerAdresseEMail(const QString& APrenom, const QString& ANom, const QString& AEmail);
    static QString GetDateRfc822();
    // The date as GetDateRfc822 writes it, for a given local time and bias (UTC minus local, in
    // minutes).
    static QString FormaterDateRfc822(const QDateTime& ALocale, int ABiaisMinutes);
    static QString ExtraireExtension(const QString& ANomCompletFichier);
    static QString DebutHTML(const QString& ATitre);
    static QString FinHTML();
    static QString TypeMimeExtension(const QString& AExtension);

    TObjetMime* Corps() const { return FCorps; }
    TObjetMime* SectionHtml() const { return FSectionHtml; }
    QString Titre;
    QString NomMailer;
    QString Identifiant;
    QString DeLaPartDe;
    const QString& DateRfc822() const { return FDateRfc822; }

private:
    std::array<QStringList, 3> FDestinataires;
    QString FDateRfc822;
    QStringList FEntetesSup;
    TObjetMime* FCorps = nullptr;
    TObjetMime* FSectionHtml = nullptr;
};

} // namespace orv
