// Questions to the logged-on user before the agent acts, through the message service.
#pragma once

#include <array>
#include <string>

namespace vemo::agent {

using QuestionSlots = std::array<std::string, 9>;

// 1 with the slots filled, 0 when questions are switched off, -1 when none can be made.
int build_user_question(QuestionSlots& slots, const std::string& key);
// The line that the message service shows, made from the slots.
std::string question_line(const QuestionSlots& slots);

enum class Answer { no, yes, switched_off, no_question };
// Asks and waits for the answer. An unreachable message service counts as yes.
Answer ask_user(const std::string& key);

}  // namespace vemo::agent
