#include "chain_check_pass.h"

#include <QFileInfo>

ChainCheckPass::ChainCheckPass(QObject *parent) : QObject(parent) {}

ChainCheckPass::~ChainCheckPass() {
    stopping = true;
    if (checking.joinable())
        checking.join();
}

void ChainCheckPass::check(const QString &logPath) {
    if (checking.joinable()) {
        if (logPath == path) {
            again = true; // once the check under way has ended
            return;
        }
        stopping = true; // another log: the check under way is of no use
        checking.join();
        stopping = false;
        again = false;
    }
    path = logPath;
    start();
}

void ChainCheckPass::start() {
    const QString logPath = path;
    const int id = ++generation; // what a check stopped before still hands back is dropped
    checking = std::thread([this, logPath, id] {
        // No log yet is an empty chain, and whole.
        Result<LogChainCheck> result = LogChainCheck();
        if (QFileInfo::exists(logPath) || QFileInfo(logPath).isSymLink())
            result = CheckWriteLogChain(logPath, &stopping);
        if (stopping)
            return;
        calls.post([this, id, result = std::move(result)] {
            if (id != generation)
                return;
            checking.join();
            if (result)
                emit checked(*result);
            else
                emit failed(result.error());
            if (std::exchange(again, false))
                start();
        });
    });
}
