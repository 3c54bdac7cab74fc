#pragma once
// An answer before it is written out, and the service's usual failure answers.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace contentservice {

struct Reply {
    int status = 200;
    std::string body;
    std::string contentType;
    std::vector<std::pair<std::string, std::string>> headers;
};

// {"detail": detail} as JSON.
Reply DetailReply(int status, std::string_view detail);
// The usual body of a failure status: a JSON "detail" text, the HTML error page for 500.
Reply FailureReply(int status);
// 403 with the HTML page a proxy in front of the service answers with.
Reply ForbiddenPageReply();
Reply JsonReply(int status, std::string body);

}  // namespace contentservice
