// SPDX-License-Identifier: GPL-2.0-or-later
// beast.h: Boost.Asio and Boost.Beast as the native online code uses them (the server,
// the clients' link, the hostile clients' test), with the short names they share.
// Not in the browser build, whose link is the browser's own WebSocket.
#pragma once

#include <utility>  // before Asio: its 1.74 headers miss it for std::exchange

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace zandrovia {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

}  // namespace zandrovia
