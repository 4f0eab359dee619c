#include "kestradesk/player_completion.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringListModel>
#include <QStyle>

#include <algorithm>
#include <vector>

#include "platform/qt/ansi_codepage.h"
#include "platform/qt/server_query_client.h"

namespace kestradesk {

namespace {

const QString kSeparator = QStringLiteral(" — ");

// Ids beyond one byte do not survive the protocol; see the header.
constexpr int kLargestExactServer = 256;

// Offers "id — name" and, once one is picked, puts only the id in the box.
class IdCompleter final : public QCompleter {
public:
    using QCompleter::QCompleter;

    QString pathFromIndex(const QModelIndex& index) const override {
        const QString entry = index.data(Qt::EditRole).toString();
        return entry.left(entry.indexOf(kSeparator));
    }
};

}  // namespace

std::optional<platform::query::Endpoint> parseServerAddress(const QString& text) {
    const qsizetype colon = text.lastIndexOf(u':');
    const QString host = colon < 0 ? text : text.left(colon);
    platform::query::Endpoint server;
    if (colon >= 0) {
        const QString portText = text.mid(colon + 1);
        bool ok = false;
        const uint port = portText.toUInt(&ok);
        // Digits only: toUInt alone would take blanks and a sign.
        if (!ok || port == 0 || port > 65535 ||
            !std::all_of(portText.begin(), portText.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        server.port = static_cast<std::uint16_t>(port);
    }
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        server.address = {127, 0, 0, 1};
        return server;
    }
    const auto address = platform::query::parseIpv4(host.toStdString());
    if (!address) return std::nullopt;
    server.address = *address;
    return server;
}

PlayerCompletion::PlayerCompletion(QLineEdit& idBox, const platform::query::Endpoint& server,
                                   QObject* parent)
    : QObject(parent),
      idBox_(idBox),
      server_(server),
      query_(new platform::ServerQueryClient(this)),
      model_(new QStringListModel(this)),
      completer_(new IdCompleter(model_, this)) {
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setFilterMode(Qt::MatchContains);
    // The list speaks the form's small font; it is wider than the narrow box when the names
    // need it (a popup, so the form's layout is untouched).
    completer_->popup()->setFont(idBox_.font());
    idBox_.setCompleter(completer_);
    idBox_.installEventFilter(this);

    connect(query_, &platform::ServerQueryClient::informationReceived, this,
            [this](const platform::query::ServerInformation& information) {
                if (information.maxPlayers > kLargestExactServer) {
                    offer({});
                    return;
                }
                query_->requestDetailedPlayers(server_);
            });
    connect(query_, &platform::ServerQueryClient::detailedPlayersReceived, this,
            [this](std::vector<platform::query::DetailedPlayer> players) {
                std::stable_sort(players.begin(), players.end(),
                                 [](const auto& a, const auto& b) { return a.id < b.id; });
                QStringList entries;
                for (const auto& player : players) {
                    entries << QString::number(player.id) + kSeparator +
                                   platform::fromAnsiString(player.name);
                }
                offer(entries);
            });
    connect(query_, &platform::ServerQueryClient::noAnswer, this, [this] { offer({}); });
}

PlayerCompletion::~PlayerCompletion() = default;

QStringList PlayerCompletion::offered() const { return model_->stringList(); }

void PlayerCompletion::refresh() { query_->requestInformation(server_); }

void PlayerCompletion::offer(const QStringList& entries) {
    // Players gone from the server must not stay on offer: an old list is never kept.
    if (entries != model_->stringList()) model_->setStringList(entries);
    QAbstractItemView& popup = *completer_->popup();
    const QFontMetrics metrics(popup.font());
    int widest = 0;
    for (const QString& entry : entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry));
    const int chrome = 2 * popup.frameWidth() +
                       popup.style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                       metrics.averageCharWidth() * 2;
    popup.setMinimumWidth(std::min(widest + chrome, 400));
    emit offeredChanged();
}

bool PlayerCompletion::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &idBox_) {
        if (event->type() == QEvent::FocusIn) {
            // The completion list itself takes and gives back the focus as it opens and
            // closes; that is no reason to ask again.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) refresh();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down &&
                   !completer_->popup()->isVisible() && model_->rowCount() > 0) {
            // Down opens the whole list, whatever the box holds.
            completer_->setCompletionPrefix(QString());
            completer_->complete();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kestradesk
