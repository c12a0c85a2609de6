#pragma once
// A real PostgreSQL 15 server for one test: initdb and pg_ctl in a folder of its own, run as the
// unprivileged user nobody (the server refuses root), listening on 127.0.0.1 on a free port, with
// password (scram) authentication for the role velmora. Stopped and removed with the object.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmora_test {

inline const char* PostgresBin() { return "/usr/lib/postgresql/15/bin"; }
inline bool PostgresInstalled() { return ::access((std::string(PostgresBin()) + "/pg_ctl").c_str(), X_OK) == 0; }

class TPostgresServer {
 public:
  static constexpr const char* Password = "s3cret 'pass'; word";

  TPostgresServer() {
    const auto Begin = std::chrono::steady_clock::now();
    std::string Template = (std::filesystem::temp_directory_path() / "velmora-pg-XXXXXX").string();
    if (::mkdtemp(Template.data()) == nullptr) return;
    Dir_ = Template;
    const passwd* Nobody = ::getpwnam("nobody");
    if (Nobody == nullptr || ::chown(Dir_.c_str(), Nobody->pw_uid, Nobody->pw_gid) != 0) return;
    ::chmod(Dir_.c_str(), 0755);
    Write(Dir_ + "/password", std::string(Password) + "\n", 0644);
    if (!AsNobody({"initdb", "-D", Dir_ + "/data", "-U", "velmora", "--auth=scram-sha-256",
                   "--pwfile=" + Dir_ + "/password", "--no-sync", "--no-instructions"}))
      return;
    // Another test may take the port between the probe and the start: then try another.
    for (int Attempt = 0; Attempt < 5 && Port_ == 0; ++Attempt) {
      const int Port = FreePort();
      if (AsNobody({"pg_ctl", "-D", Dir_ + "/data", "-l", Dir_ + "/log", "-w", "-t", "60", "-o",
                    "-c listen_addresses=127.0.0.1 -p " + std::to_string(Port) + " -k " + Dir_ +
                        " -c fsync=off -c synchronous_commit=off -c full_page_writes=off",
                    "start"}))
        Port_ = Port;
    }
    StartMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Begin).count();
  }
  ~TPostgresServer() {
    Stop();
    std::error_code Error;
    if (!Dir_.empty()) std::filesystem::remove_all(Dir_, Error);
  }
  TPostgresServer(const TPostgresServer&) = delete;
  TPostgresServer& operator=(const TPostgresServer&) = delete;

  bool Running() const { return Port_ != 0 && !Stopped_; }
  long long StartMs() const { return StartMs_; }
  std::string Uri() const { return "postgresql://velmora@127.0.0.1:" + std::to_string(Port_) + "/postgres"; }
  // A password file (mode 0600, as libpq requires) for this server with Secret; gives its path.
  std::string PasswordFile(const std::string& Name, const std::string& Secret) const {
    std::string Escaped;
    for (const char C : Secret) {
      if (C == ':' || C == '\\') Escaped += '\\';
      Escaped += C;
    }
    const std::string Path = Dir_ + "/" + Name;
    Write(Path, "127.0.0.1:" + std::to_string(Port_) + ":*:velmora:" + Escaped + "\n", 0600);
    return Path;
  }
  // Stops the server at once (pg_ctl -m immediate); true once it is down.
  bool Stop() {
    if (Port_ == 0 || Stopped_) return true;
    Stopped_ = AsNobody({"pg_ctl", "-D", Dir_ + "/data", "-m", "immediate", "-w", "stop"});
    return Stopped_;
  }
  std::string Log() const {
    std::ifstream In(Dir_ + "/log");
    return std::string(std::istreambuf_iterator<char>(In), {});
  }

 private:
  static void Write(const std::string& Path, const std::string& Text, mode_t Mode) {
    std::ofstream(Path) << Text;
    ::chmod(Path.c_str(), Mode);
  }
  static int FreePort() {
    const int S = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Size = sizeof A;
    int Port = 0;
    if (::bind(S, reinterpret_cast<sockaddr*>(&A), sizeof A) == 0 &&
        ::getsockname(S, reinterpret_cast<sockaddr*>(&A), &Size) == 0)
      Port = ntohs(A.sin_port);
    ::close(S);
    return Port;
  }
  // Runs a server program as nobody (setpriv needs no login), its output into the folder's log of
  // tools; true when it exits 0.
  bool AsNobody(const std::vector<std::string>& Command) const {
    std::vector<std::string> Words = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    Words.push_back(std::string(PostgresBin()) + "/" + Command.front());
    Words.insert(Words.end(), Command.begin() + 1, Command.end());
    const pid_t Child = ::fork();
    if (Child == 0) {
      const std::string Tools = Dir_ + "/tools.log";
      if (FILE* Out = std::fopen(Tools.c_str(), "a")) {
        ::dup2(::fileno(Out), 1);
        ::dup2(::fileno(Out), 2);
      }
      ::chdir(Dir_.c_str());
      std::vector<char*> Argv;
      for (std::string& W : Words) Argv.push_back(W.data());
      Argv.push_back(nullptr);
      ::execvp(Argv[0], Argv.data());
      ::_exit(127);
    }
    int Status = 0;
    while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
  }

  std::string Dir_;
  int Port_ = 0;
  bool Stopped_ = false;
  long long StartMs_ = 0;
};

}  // namespace velmora_test
