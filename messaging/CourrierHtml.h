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
    // A recipient as the headers show it and as the envelope takes it: the envelope's address is
    // kept beside the text, never read back from it (a display name may hold "<" and ">").
    struct TypeAdresseEMail
    {
        QString Texte;
        QString Adresse;
        bool operator==(const TypeAdresseEMail&) const = default;
    };

    TCourrierHtml() : TCourrierHtml(QStringLiteral("Separateur")) {}
    explicit TCourrierHtml(const QString& ASeparateur);

    // An entry as given: a bare address, an address between angle brackets, or a display name
    // (quoted string, words, comments) followed by one; its address is read by that grammar, and
    // the headers show it as read (the name quoted, no comment).
    void AjouterDestinataire(const QString& ADestinataire, TypeDestinataire AType);
    void AjouterDestinataire(const QStringList& ADestinataires, TypeDestinataire AType);
    // Entries whose address is known apart from their text (AdressesEMail).
    void AjouterAdresse(const TypeAdresseEMail& ADestinataire, TypeDestinataire AType);
    void AjouterAdresses(const QList<TypeAdresseEMail>& ADestinataires, TypeDestinataire AType);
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
    // The same entries with the address each carries, for the envelope.
    static QList<TypeAdresseEMail> AdressesEMail(const QString& APrenom, const QString& ANom, const QString& AEmail);
    // The address of an entry as given (see AjouterDestinataire); an entry that does not read as
    // one mailbox gives itself whole, which the client then refuses.
    static QString AdresseDeLEntree(const QString& AEntree);
    // The addresses of a list written by hand, split at the ";" that stand outside quotes,
    // comments and angle brackets; blank ones dropped.
    static QStringList DecouperListeAdresses(const QString& AListe);
    // An address as the headers write it: the name, when there is one, as a quoted string before
    // it.
    static QString TexteAdresse(const QString& ANom, const QString& AAdresse);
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
    std::array<QList<TypeAdresseEMail>, 3> FDestinataires;
    QString FDateRfc822;
    QStringList FEntetesSup;
    TObjetMime* FCorps = nullptr;
    TObjetMime* FSectionHtml = nullptr;
};

} // namespace orv
