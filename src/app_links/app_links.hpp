#pragma once
// Incoming voomi: links, at launch and while the program runs.

#include <string>

#include "shell/app.hpp"

namespace voomi::app_links {

// Shows the main window at the page of the web app that the link names.
void handle_app_link(shell::AppHandle app, const std::string& url);

// Hands the links the program was launched with to handle_app_link, in order; an error is ignored.
void deliver_launch_links(shell::AppHandle app);

// Sends every later link to handle_app_link, in the order given.
void subscribe_app_links(shell::AppHandle app);

}  // namespace voomi::app_links
